// Telnet for the caller's line: the parser of the client's byte stream, the option
// negotiation, and the escaping of data.
#include "host/telnet.h"

#include <cstring>

namespace tovran {
namespace {

using State = TelnetCodec::State;

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kNul = 0;

// What the door does itself when the client asks.
bool DoorWill(std::uint8_t option) {
  return option == telnet::kBinary || option == telnet::kEcho || option == telnet::kSuppressGoAhead;
}

// What the door lets the client do. Not echo: a client echoing the door's output back would
// only send the screens back as keys.
bool ClientMay(std::uint8_t option) {
  return option == telnet::kBinary || option == telnet::kSuppressGoAhead;
}

}  // namespace

void TelnetCodec::Send(std::vector<std::uint8_t>& answers, std::uint8_t verb, std::uint8_t option) {
  answers.push_back(telnet::kIac);
  answers.push_back(verb);
  answers.push_back(option);
}

void TelnetCodec::Open(std::vector<std::uint8_t>& answers) {
  for (std::uint8_t option : {telnet::kEcho, telnet::kSuppressGoAhead, telnet::kBinary}) {
    if (us_[option] != State::kNo) continue;
    us_[option] = State::kWantYes;
    Send(answers, telnet::kWill, option);
  }
  for (std::uint8_t option : {telnet::kSuppressGoAhead, telnet::kBinary}) {
    if (him_[option] != State::kNo) continue;
    him_[option] = State::kWantYes;
    Send(answers, telnet::kDo, option);
  }
}

// One option command from the client. The door never changes its mind after opening, so a
// request of its own is never queued behind another and the wanted states only end.
void TelnetCodec::Command(std::uint8_t verb, std::uint8_t option,
                          std::vector<std::uint8_t>& answers) {
  switch (verb) {
    case telnet::kWill:
      switch (him_[option]) {
        case State::kNo:
          if (ClientMay(option)) {
            him_[option] = State::kYes;
            Send(answers, telnet::kDo, option);
          } else {
            Send(answers, telnet::kDont, option);
          }
          break;
        case State::kYes:
          break;
        case State::kWantNo:  // a refusal answered by WILL: the refusal stands
          him_[option] = State::kNo;
          break;
        case State::kWantYes:
          him_[option] = State::kYes;
          break;
      }
      break;
    case telnet::kWont:
      if (him_[option] == State::kYes) Send(answers, telnet::kDont, option);
      him_[option] = State::kNo;
      break;
    case telnet::kDo:
      switch (us_[option]) {
        case State::kNo:
          if (DoorWill(option)) {
            us_[option] = State::kYes;
            Send(answers, telnet::kWill, option);
          } else {
            Send(answers, telnet::kWont, option);
          }
          break;
        case State::kYes:
          break;
        case State::kWantNo:
          us_[option] = State::kNo;
          break;
        case State::kWantYes:
          us_[option] = State::kYes;
          break;
      }
      break;
    case telnet::kDont:
      if (us_[option] == State::kYes) Send(answers, telnet::kWont, option);
      us_[option] = State::kNo;
      break;
    default:
      break;
  }
}

std::size_t TelnetCodec::Receive(const std::uint8_t* in, std::size_t count, std::uint8_t* data,
                                 std::vector<std::uint8_t>& answers, bool foldNewlines) {
  std::size_t out = 0;
  auto emit = [&](std::uint8_t byte) {
    if (afterCr_) {
      afterCr_ = false;
      if (byte == kNul || byte == kLf) return;
    }
    data[out++] = byte;
    afterCr_ = foldNewlines && byte == kCr;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t byte = in[i];
    switch (parse_) {
      case Parse::kData:
        if (byte == telnet::kIac) {
          parse_ = Parse::kCommand;
        } else {
          emit(byte);
        }
        break;
      case Parse::kCommand:
        if (byte == telnet::kIac) {
          parse_ = Parse::kData;
          emit(byte);
        } else if (byte >= telnet::kWill) {
          verb_ = byte;
          parse_ = Parse::kOption;
        } else if (byte == telnet::kSb) {
          parse_ = Parse::kSub;
        } else {
          // NOP, data mark, break, interrupt, abort output, are-you-there, erase character or
          // line, go-ahead, a stray SE: nothing the door acts on.
          parse_ = Parse::kData;
        }
        break;
      case Parse::kOption:
        parse_ = Parse::kData;
        Command(verb_, byte, answers);
        break;
      case Parse::kSub:
        // A subnegotiation is only ever of an option the door refused: skipped whole.
        if (byte == telnet::kIac) parse_ = Parse::kSubCommand;
        break;
      case Parse::kSubCommand:
        if (byte == telnet::kIac) {
          parse_ = Parse::kSub;  // an escaped 255 inside the subnegotiation
        } else if (byte == telnet::kSe) {
          parse_ = Parse::kData;
        } else {
          // A command inside a subnegotiation: its SE was lost; the command stands on its own.
          parse_ = Parse::kCommand;
          --i;
        }
        break;
    }
  }
  return out;
}

std::size_t TelnetCodec::EncodedSize(std::uint8_t byte) const {
  if (byte == telnet::kIac) return 2;
  if (byte == kCr && us_[telnet::kBinary] == State::kNo) return 2;
  return 1;
}

std::size_t TelnetCodec::EncodeBlock(const std::uint8_t* bytes, std::size_t count,
                                     std::uint8_t* out) const {
  const bool crTakesTwo = us_[telnet::kBinary] == State::kNo;
  std::size_t size = 0;
  if (!crTakesTwo) {
    // In binary mode only IAC is doubled: the runs between them are copied whole.
    std::size_t i = 0;
    while (i < count) {
      const void* hit = std::memchr(bytes + i, telnet::kIac, count - i);
      const std::size_t stop =
          hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes) + 1 : count;
      std::memcpy(out + size, bytes + i, stop - i);
      size += stop - i;
      if (hit) out[size++] = telnet::kIac;
      i = stop;
    }
    return size;
  }
  // Without a branch on the data: an archive's bytes are escapes at random, which a branch
  // would guess wrong a quarter of the time. The second byte is always put, and kept only
  // behind a byte that takes two.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    const bool iac = b == telnet::kIac;
    const bool two = iac || (crTakesTwo && b == kCr);
    out[size] = b;
    out[size + 1] = iac ? telnet::kIac : kNul;
    size += two ? 2 : 1;
  }
  return size;
}

std::size_t TelnetCodec::SentWhole(const std::uint8_t* bytes, std::size_t count,
                                   std::size_t written, bool* partial) const {
  const bool crTakesTwo = us_[telnet::kBinary] == State::kNo;
  std::size_t offset = 0;
  std::size_t i = 0;
  if (!crTakesTwo) {
    // Run by run, as EncodeBlock wrote them: a plain byte takes one, an IAC two.
    *partial = false;
    while (i < count) {
      const void* hit = std::memchr(bytes + i, telnet::kIac, count - i);
      const std::size_t iac =
          hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes) : count;
      if (offset + (iac - i) >= written) return i + (written - offset);
      offset += iac - i;
      i = iac;
      if (i == count) break;
      if (offset + 2 > written) {
        *partial = offset < written;
        return i;
      }
      offset += 2;
      ++i;
    }
    return i;
  }
  for (; i < count; ++i) {
    std::uint8_t b = bytes[i];
    std::size_t next = offset + ((b == telnet::kIac || (b == kCr && crTakesTwo)) ? 2 : 1);
    if (next > written) break;
    offset = next;
  }
  *partial = i < count && offset < written;
  return i;
}

void TelnetCodec::Encode(std::uint8_t byte, std::vector<std::uint8_t>& out) const {
  out.push_back(byte);
  if (byte == telnet::kIac) {
    out.push_back(telnet::kIac);
  } else if (byte == kCr && us_[telnet::kBinary] == State::kNo) {
    out.push_back(kNul);
  }
}

}  // namespace tovran
