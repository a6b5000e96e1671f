// The telnet layer of the caller's line: however the client's bytes are cut into reads, the
// data and the answers are the same, no command is answered more than once, and every data
// byte the door sends comes back as itself through the escaping.
#include <vector>

#include "fuzz_support.h"
#include "host/telnet.h"

namespace tovran::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the client's bytes in pieces (cut sizes 0 to 15 from cuts, the rest at once); the data.
Bytes ReceiveInPieces(TelnetCodec& codec, const std::string& input, const std::string& cuts,
                      bool fold, Bytes& answers) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  Bytes data(input.size());
  std::size_t at = 0;
  std::size_t out = 0;
  auto take = [&](std::size_t n) {
    const std::size_t got = codec.Receive(bytes + at, n, data.data() + out, answers, fold);
    Check(got <= n, "more data than bytes received");
    at += n;
    out += got;
  };
  for (char cut : cuts)
    take(std::min<std::size_t>(static_cast<std::uint8_t>(cut) % 16, input.size() - at));
  take(input.size() - at);
  data.resize(out);
  return data;
}

bool SameStates(const TelnetCodec& a, const TelnetCodec& b) {
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<std::uint8_t>(option);
    if (a.Us(o) != b.Us(o) || a.Him(o) != b.Him(o)) return false;
  }
  return a.ClientSendsBinary() == b.ClientSendsBinary();
}

// What the client decodes of the door's escaped data: IAC IAC is one 255, and CR NUL one CR
// where the client has refused binary from the door.
Bytes ClientDecodes(const Bytes& wire, bool doorSendsBinary) {
  TelnetCodec client;
  Bytes data(wire.size());
  Bytes answers;
  const std::size_t n =
      client.Receive(wire.data(), wire.size(), data.data(), answers, !doorSendsBinary);
  Check(answers.empty(), "escaped data read as a command");
  data.resize(n);
  return data;
}

}  // namespace

int FuzzTelnet(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const bool fold = (flags & 0x01) != 0;
  const bool open = (flags & 0x02) != 0;
  const std::string cuts = in.Piece(32);
  const std::string input = in.Rest();

  TelnetCodec whole, pieces;
  Bytes wholeAnswers, pieceAnswers;
  if (open) {
    whole.Open(wholeAnswers);
    pieces.Open(pieceAnswers);
  }
  const std::size_t opened = wholeAnswers.size();
  const Bytes wholeData = ReceiveInPieces(whole, input, "", fold, wholeAnswers);
  const Bytes pieceData = ReceiveInPieces(pieces, input, cuts, fold, pieceAnswers);
  Check(pieceData == wholeData, "the data depends on how the bytes were cut");
  Check(pieceAnswers == wholeAnswers, "the answers depend on how the bytes were cut");
  Check(SameStates(whole, pieces), "the options depend on how the bytes were cut");
  // A command takes three bytes and gets one answer of three at most: no negotiation loops.
  Check(wholeAnswers.size() - opened <= input.size(), "more answers than commands");
  Check((wholeAnswers.size() - opened) % 3 == 0, "an answer that is not a whole command");

  // Every byte value, then the data received, sent back through the escaping.
  Bytes sent;
  for (int b = 0; b < 256; ++b) sent.push_back(static_cast<std::uint8_t>(b));
  sent.insert(sent.end(), wholeData.begin(), wholeData.end());
  Bytes wire;
  for (std::uint8_t b : sent) {
    const std::size_t before = wire.size();
    whole.Encode(b, wire);
    Check(wire.size() - before == whole.EncodedSize(b), "the encoded size is not the encoding's");
  }
  // Binary unless the client refused it: until it answers, the door sends as in binary.
  const bool binary = whole.Us(telnet::kBinary) != TelnetCodec::State::kNo;
  Check(ClientDecodes(wire, binary) == sent, "a data byte did not come back as itself");
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzTelnet)
