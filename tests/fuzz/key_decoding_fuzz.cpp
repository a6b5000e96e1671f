// The SysOp's terminal input turned into PC keys: however the bytes are cut into reads, the
// keys are the same, every byte is used in the end, and an extended key always has its code.
#include "fuzz_support.h"
#include "host/host_keyboard.h"

namespace tovran::fuzz {

int FuzzKeyDecoding(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string cuts = in.Piece(32);
  const std::string input = in.Rest();

  std::string whole;
  Check(TranslateKeys(input, true, whole) == input.size(), "bytes left over at the end");

  std::string pieces;
  std::string pending;
  std::size_t at = 0;
  for (char cut : cuts) {
    std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(cut) % 8, input.size() - at);
    pending.append(input, at, n);
    at += n;
    std::size_t used = TranslateKeys(pending, false, pieces);
    Check(used <= pending.size(), "more bytes used than there were");
    pending.erase(0, used);
  }
  pending.append(input, at, std::string::npos);
  Check(TranslateKeys(pending, true, pieces) == pending.size(), "bytes left over at the end");
  Check(pieces == whole, "the keys depend on how the input was cut");

  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] == '\0') {
      Check(i + 1 < whole.size(), "an extended key without its code");
      ++i;
    }
  }
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzKeyDecoding)
