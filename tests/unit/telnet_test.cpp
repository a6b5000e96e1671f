// The telnet layer on byte streams: data out of the client's stream, the answers it gets, and
// the escaping of what the door sends.
#include "host/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/telnet_client.h"

namespace tovran::testing {
namespace {

using State = TelnetCodec::State;

std::string Text(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

// Feeds each chunk as one read; returns the data, and the answers in *answers.
std::string Feed(TelnetCodec& codec, const std::vector<std::string>& chunks, bool fold,
                 std::string* answers) {
  std::string data;
  std::vector<std::uint8_t> said;
  for (const std::string& chunk : chunks) {
    std::vector<std::uint8_t> in(chunk.begin(), chunk.end());
    std::vector<std::uint8_t> out(in.size() + 1);
    std::size_t n = codec.Receive(in.data(), in.size(), out.data(), said, fold);
    EXPECT_LE(n, in.size());
    data.append(reinterpret_cast<const char*>(out.data()), n);
  }
  if (answers) *answers = Text(said);
  return data;
}

using namespace wire;

TEST(Telnet, DataOutOfTheClientsStream) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    bool fold;
    std::string data;
    std::string answers;
  };
  const std::string esc = "\x1b[";
  const Case cases[] = {
      {"plain bytes pass", {"hello"}, true, "hello", ""},
      {"IAC IAC is one 255 in data",
       {"a" + Bytes({IAC, IAC}) + "b"},
       true,
       "a\xff"
       "b",
       ""},
      {"IAC IAC split across reads", {"x" + Bytes({IAC}), Bytes({IAC}) + "y"}, true, "x\xffy", ""},
      {"a run of 255s", {Bytes({IAC, IAC, IAC, IAC, IAC, IAC})}, true, "\xff\xff\xff", ""},
      {"negotiation in the middle of a key",
       {esc + Bytes({IAC, WILL, TTYPE}) + "A"},
       true,
       esc + "A",
       Bytes({IAC, DONT, TTYPE})},
      {"a command split across reads",
       {"x" + Bytes({IAC}), Bytes({DO}), Bytes({ECHO_}) + "y"},
       true,
       "xy",
       Bytes({IAC, WILL, ECHO_})},
      {"CR NUL reads as CR", {"A\r" + Bytes({0}) + "B"}, true, "A\rB", ""},
      {"CR LF reads as CR", {"A\r\nB"}, true, "A\rB", ""},
      {"CR alone stays", {"A\rB"}, true, "A\rB", ""},
      {"CR CR LF is two CRs", {"\r\r\n"}, true, "\r\r", ""},
      {"CR and NUL split across reads", {"\r", Bytes({0}) + "k"}, true, "\rk", ""},
      {"a command between CR and NUL", {"\r" + Bytes({IAC, NOP, 0})}, true, "\r", ""},
      {"LF and NUL on their own stay", {"\n" + Bytes({0})}, true, "\n" + Bytes({0}), ""},
      {"CR then 255", {"\r" + Bytes({IAC, IAC})}, true, "\r\xff", ""},
      {"binary keeps CR NUL and CR LF",
       {"\r" + Bytes({0}) + "\r\n"},
       false,
       "\r" + Bytes({0}) + "\r\n",
       ""},
      {"subnegotiation skipped",
       {Bytes({IAC, SB, TTYPE, 0}) + "xterm" + Bytes({IAC, SE}) + "k"},
       true,
       "k",
       ""},
      {"IAC IAC inside a subnegotiation",
       {Bytes({IAC, SB, TTYPE, 0, 'a', IAC, IAC, 'b', IAC, SE}) + "z"},
       true,
       "z",
       ""},
      {"subnegotiation split across reads",
       {Bytes({IAC, SB}), Bytes({NAWS, 0, 80}), Bytes({0, 25, IAC}), Bytes({SE}) + "q"},
       true,
       "q",
       ""},
      {"a subnegotiation that lost its SE ends at the next command",
       {Bytes({IAC, SB, NAWS, 0, 80, IAC, WILL, NAWS}) + "q"},
       true,
       "q",
       Bytes({IAC, DONT, NAWS})},
      {"other commands vanish",
       {"a" + Bytes({IAC, NOP, IAC, AYT, IAC, GA, IAC, SE}) + "b"},
       true,
       "ab",
       ""},
      {"every other byte value is data",
       {Bytes({0, 1, 127, 128, 200, 239, 240, 250, 254})},
       false,
       Bytes({0, 1, 127, 128, 200, 239, 240, 250, 254}),
       ""},
  };
  for (const Case& c : cases) {
    TelnetCodec codec;
    std::string answers;
    EXPECT_EQ(Feed(codec, c.chunks, c.fold, &answers), c.data) << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
  }
}

TEST(Telnet, DecodesInPlace) {
  TelnetCodec codec;
  std::vector<std::uint8_t> buffer{'a', IAC, IAC, IAC, WILL, NAWS, 'b', '\r', 0, 'c'};
  std::vector<std::uint8_t> answers;
  std::size_t n = codec.Receive(buffer.data(), buffer.size(), buffer.data(), answers, true);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)),
            "a\xff"
            "b\rc");
  EXPECT_EQ(Text(answers), Bytes({IAC, DONT, NAWS}));
}

TEST(Telnet, AnswersToTheClientsRequests) {
  struct Case {
    const char* name;
    bool opened;  // the door made its own requests first (their bytes are not counted)
    std::string in;
    std::string answers;
  };
  const Case cases[] = {
      {"binary both ways agreed", false, Bytes({IAC, DO, BINARY, IAC, WILL, BINARY}),
       Bytes({IAC, WILL, BINARY, IAC, DO, BINARY})},
      {"suppress go-ahead both ways agreed", false, Bytes({IAC, DO, SGA, IAC, WILL, SGA}),
       Bytes({IAC, WILL, SGA, IAC, DO, SGA})},
      {"the door echoes", false, Bytes({IAC, DO, ECHO_}), Bytes({IAC, WILL, ECHO_})},
      {"the client may not echo", false, Bytes({IAC, WILL, ECHO_}), Bytes({IAC, DONT, ECHO_})},
      {"other options refused", false, Bytes({IAC, DO, TTYPE, IAC, WILL, NAWS, IAC, DO, 200}),
       Bytes({IAC, WONT, TTYPE, IAC, DONT, NAWS, IAC, WONT, 200})},
      {"a confirmed state is not answered again", false,
       Bytes({IAC, DO, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, WILL, SGA}),
       Bytes({IAC, WILL, BINARY, IAC, DO, SGA})},
      {"turning off something never on gets no answer", false,
       Bytes({IAC, DONT, BINARY, IAC, WONT, ECHO_, IAC, WONT, TTYPE}), ""},
      {"turned off once it was on: acknowledged once", false,
       Bytes({IAC, DO, ECHO_, IAC, DONT, ECHO_, IAC, DONT, ECHO_}),
       Bytes({IAC, WILL, ECHO_, IAC, WONT, ECHO_})},
      {"answers to the door's own requests are not answered", true,
       Bytes({IAC, DO, ECHO_, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL, SGA, IAC, WILL, BINARY}),
       ""},
      {"refusals of the door's requests are not answered", true,
       Bytes({IAC, DONT, ECHO_, IAC, DONT, BINARY, IAC, WONT, BINARY, IAC, WONT, SGA}), ""},
      {"after the door's requests, other options are still refused", true,
       Bytes({IAC, WILL, TTYPE}), Bytes({IAC, DONT, TTYPE})},
  };
  for (const Case& c : cases) {
    TelnetCodec codec;
    std::vector<std::uint8_t> opening;
    if (c.opened) codec.Open(opening);
    std::string answers;
    EXPECT_EQ(Feed(codec, {c.in}, true, &answers), "") << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
  }
}

TEST(Telnet, TheDoorsOwnRequestsAndWhereTheyLeadTheOptions) {
  TelnetCodec codec;
  std::vector<std::uint8_t> opening;
  codec.Open(opening);
  EXPECT_EQ(Text(opening), DoorTelnetRequests());
  EXPECT_EQ(codec.Us(BINARY), State::kWantYes);
  EXPECT_TRUE(codec.ClientSendsBinary());  // not refused yet
  // Opening twice asks nothing again.
  std::vector<std::uint8_t> again;
  codec.Open(again);
  EXPECT_TRUE(again.empty());

  Feed(codec, {Bytes({IAC, DO, BINARY, IAC, WONT, BINARY, IAC, WILL, SGA})}, true, nullptr);
  EXPECT_EQ(codec.Us(BINARY), State::kYes);
  EXPECT_EQ(codec.Him(BINARY), State::kNo);
  EXPECT_EQ(codec.Him(SGA), State::kYes);
  EXPECT_FALSE(codec.ClientSendsBinary());
}

// A client that agrees to everything the door says, answering every command with its mirror
// (WILL with DO, DO with WILL, WONT with DONT, DONT with WONT): talk ends, nothing loops.
TEST(Telnet, NegotiationWithAnAgreeableClientComesToRest) {
  for (bool opened : {true, false}) {
    TelnetCodec codec;
    std::vector<std::uint8_t> said;
    if (opened) {
      codec.Open(said);
    } else {
      said = {IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, TTYPE, IAC, WILL, ECHO_};
      std::vector<std::uint8_t> first;
      std::vector<std::uint8_t> data(said.size());
      codec.Receive(said.data(), said.size(), data.data(), first, true);
      said = first;
    }
    int rounds = 0;
    while (!said.empty() && rounds < 10) {
      std::vector<std::uint8_t> reply;
      for (std::size_t i = 0; i + 2 < said.size(); i += 3) {
        std::uint8_t verb = said[i + 1];
        std::uint8_t mirror = verb == WILL ? DO : verb == DO ? WILL : verb == WONT ? DONT : WONT;
        reply.insert(reply.end(), {static_cast<std::uint8_t>(IAC), mirror, said[i + 2]});
      }
      std::vector<std::uint8_t> answers;
      std::vector<std::uint8_t> data(reply.size());
      EXPECT_EQ(codec.Receive(reply.data(), reply.size(), data.data(), answers, true), 0u);
      said = answers;
      ++rounds;
    }
    EXPECT_LE(rounds, 2) << (opened ? "opened" : "client first");
    EXPECT_EQ(codec.Us(BINARY), State::kYes);
    EXPECT_EQ(codec.Him(BINARY), State::kYes);
    EXPECT_NE(codec.Him(ECHO_), State::kYes);
    EXPECT_NE(codec.Us(TTYPE), State::kYes);
  }
}

TEST(Telnet, DataForTheClientIsEscaped) {
  TelnetCodec nvt;  // nothing agreed: the network virtual terminal's rules
  TelnetCodec binary;
  std::vector<std::uint8_t> opening;
  binary.Open(opening);
  Feed(binary, {Bytes({IAC, DO, BINARY})}, true, nullptr);

  struct Case {
    const TelnetCodec* codec;
    int byte;
    std::string out;
  };
  for (const Case& c :
       {Case{&binary, IAC, Bytes({IAC, IAC})}, Case{&nvt, IAC, Bytes({IAC, IAC})},
        Case{&binary, '\r', "\r"}, Case{&nvt, '\r', Bytes({'\r', 0})}, Case{&binary, 0, Bytes({0})},
        Case{&nvt, '\n', "\n"}, Case{&binary, 254, Bytes({254})}, Case{&binary, 'a', "a"}}) {
    std::vector<std::uint8_t> out;
    c.codec->Encode(static_cast<std::uint8_t>(c.byte), out);
    EXPECT_EQ(Text(out), c.out) << c.byte;
  }
  for (const TelnetCodec* codec : {&nvt, &binary}) {
    for (int b = 0; b < 256; ++b) {
      std::vector<std::uint8_t> out;
      codec->Encode(static_cast<std::uint8_t>(b), out);
      EXPECT_EQ(out.size(), codec->EncodedSize(static_cast<std::uint8_t>(b))) << b;
      EXPECT_EQ(out[0], b);
    }
  }
}

// Every byte value through the escaping and back through the parser comes out as it went in.
TEST(Telnet, EscapedDataReadsBackUnchanged) {
  TelnetCodec door;
  std::vector<std::uint8_t> opening;
  door.Open(opening);
  Feed(door, {Bytes({IAC, DO, BINARY})}, true, nullptr);
  std::string original;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) original.push_back(static_cast<char>(b));
  }
  original += Bytes({IAC, WILL, 1, IAC, SB, 24, IAC, SE, '\r', 0, '\r', '\n'});
  std::vector<std::uint8_t> wire;
  for (char c : original) door.Encode(static_cast<std::uint8_t>(c), wire);
  TelnetCodec reader;
  std::string answers;
  // Fed in odd-sized pieces, so escapes are split between reads.
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < wire.size(); i += 7) {
    chunks.emplace_back(wire.begin() + static_cast<std::ptrdiff_t>(i),
                        wire.begin() + static_cast<std::ptrdiff_t>(std::min(i + 7, wire.size())));
  }
  EXPECT_EQ(Feed(reader, chunks, false, &answers), original);
  EXPECT_EQ(answers, "");
}

// A block is escaped as its bytes one by one are, and a write cut anywhere is told apart
// into the bytes sent whole and an escape sent in part, with and without binary.
TEST(Telnet, BlocksAreEscapedAsTheirBytesAndCutWritesAccountedFor) {
  TelnetCodec nvt;
  TelnetCodec binary;
  std::vector<std::uint8_t> opening;
  binary.Open(opening);
  Feed(binary, {Bytes({IAC, DO, BINARY})}, true, nullptr);
  std::string text = "ab" + Bytes({IAC, IAC, '\r', 0, '\r', '\n', 'c', IAC});
  for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (const TelnetCodec* codec : {&nvt, &binary}) {
    std::vector<std::uint8_t> oneByOne;
    for (char c : text) codec->Encode(static_cast<std::uint8_t>(c), oneByOne);
    std::vector<std::uint8_t> block(2 * text.size());
    std::size_t size = codec->EncodeBlock(bytes, text.size(), block.data());
    block.resize(size);
    ASSERT_EQ(block, oneByOne);
    for (std::size_t written = 0; written <= size; ++written) {
      // Worked out from the wire: the bytes whose whole escape lies within what was written.
      std::size_t whole = 0;
      std::size_t offset = 0;
      while (whole < text.size() && offset + codec->EncodedSize(bytes[whole]) <= written)
        offset += codec->EncodedSize(bytes[whole++]);
      bool partial = true;
      EXPECT_EQ(codec->SentWhole(bytes, text.size(), written, &partial), whole) << written;
      EXPECT_EQ(partial, offset < written) << written;
    }
  }
}

}  // namespace
}  // namespace tovran::testing
