// Number and text conversions on the door's 8-bit texts.
#include "util/text.h"

#include <optional>

#include "util/ascii.h"

namespace tovran {
namespace {

constexpr std::size_t kMaxText = 255;

// Reads text strictly as a whole number. On failure returns nullopt and sets failPos to the
// 1-based position of the character where the reading failed.
std::optional<std::int32_t> StrictRead(std::string_view text, std::size_t& failPos) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  if (i >= text.size()) {
    failPos = text.size() + 1;
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    }
    if (digit < 0) {
      failPos = i + 1;
      return std::nullopt;
    }
    std::uint64_t next = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if ((hex && next > 0xFFFFFFFFull) || (!hex && next > 2147483647ull)) {
      failPos = i + 1;
      return std::nullopt;
    }
    value = next;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::string IntToText(std::int64_t n) {
  return std::to_string(n);
}

std::int32_t TextToInt(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  std::size_t failPos = 0;
  if (auto v = StrictRead(text, failPos)) return *v;
  std::string_view cut = text.substr(0, failPos - 1);
  if (cut.empty()) return 0;
  if (auto v = StrictRead(cut, failPos)) return *v;
  return 0;
}

std::int32_t StrictTextToInt(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  std::size_t failPos = 0;
  if (auto v = StrictRead(text, failPos)) return *v;
  return 0;
}

std::optional<std::int32_t> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string UpperText(std::string_view text) {
  std::string out(text.substr(0, 80));
  for (char& c : out) {
    c = AsciiUpper(c);
  }
  return out;
}

std::string RightAlign(std::string_view text, std::size_t n) {
  std::string out;
  if (text.size() < n) out.assign(n - text.size(), ' ');
  out.append(text);
  return out;
}

std::string_view Copy(std::string_view text, std::size_t start, std::size_t count) {
  if (start < 1 || start > text.size()) return {};
  return text.substr(start - 1, count);
}

}  // namespace tovran
