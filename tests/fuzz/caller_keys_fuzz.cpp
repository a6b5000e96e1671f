// The caller's bytes from the line turned into keys: however they are cut into pieces that
// follow one another within the short wait, the keys are the same, and once the line has
// been quiet for the wait every byte has been used. Without ESC, code page 437 bytes are the
// keys they are (DEL as Backspace).
#include "fuzz_support.h"
#include "terminal/keys.h"

namespace tovran::fuzz {
namespace {

// The keys of input, sent in pieces as cuts says (all at once without cuts).
std::string KeysOf(bool utf8, const std::string& input, const std::string& cuts) {
  testing::FakePlatform fake{"."};
  Door door(fake.Services());
  ComStartup(door.serial, fake.Services());
  std::uint16_t result = 0;
  ComOpen(door.serial, 1, result, true);
  door.caller.utf8 = utf8;
  std::size_t at = 0;
  std::int64_t delayMs = 0;
  for (char cut : cuts) {
    const auto c = static_cast<std::uint8_t>(cut);
    const std::size_t n = std::min<std::size_t>(c % 8, input.size() - at);
    if (n == 0) continue;
    fake.fossil.CallerTypes(input.substr(at, n), delayMs);
    at += n;
    // The next piece follows within the wait, counted from this one.
    delayMs += 1 + (c >> 3) % (kKeySequenceWaitMs - 1);
  }
  fake.fossil.CallerTypes(input.substr(at), delayMs);

  std::string keys;
  for (;;) {
    const std::uint8_t key = ReadCallerKey(door);
    if (key != 0) {
      keys.push_back(static_cast<char>(key));
      continue;
    }
    if (fake.fossil.Pending() == 0 && CallerKeyWaitMs(door) < 0 && door.caller.key.replay == 0)
      break;
    fake.clock.Advance(1);
  }
  return keys;
}

}  // namespace

int FuzzCallerKeys(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const bool utf8 = (in.Byte() & 1) != 0;
  const std::string cuts = in.Piece(64);
  std::string input = in.Rest();
  // The line's 0 is "nothing came": a caller's NUL never reaches the door as a byte.
  input.erase(std::remove(input.begin(), input.end(), '\0'), input.end());

  const std::string whole = KeysOf(utf8, input, "");
  Check(KeysOf(utf8, input, cuts) == whole, "the keys depend on how the bytes were cut");
  if (!utf8 && input.find('\x1b') == std::string::npos) {
    std::string plain = input;
    std::replace(plain.begin(), plain.end(), '\x7f', '\b');
    Check(whole == plain, "bytes without ESC are not the keys they are");
  }
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzCallerKeys)
