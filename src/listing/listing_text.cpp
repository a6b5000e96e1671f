// The pieces of the listing's lines.
#include "listing/listing_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "util/text.h"

namespace tovran {
namespace {

void PutInFront(std::string& text) {
  text.insert(text.begin(), ' ');
  if (text.size() > kListingLineLimit) text.resize(kListingLineLimit);
}

void PutBehind(std::string& text) {
  if (text.size() < kListingLineLimit) text.push_back(' ');
}

}  // namespace

std::string CentreToWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, kListingLineLimit));
  for (;;) {
    PutInFront(out);
    if (out.size() >= width) break;
    PutBehind(out);
    if (out.size() >= width) break;
  }
  return out;
}

std::string TitleCentre(std::string_view text) {
  std::string out(text.substr(0, kListingLineLimit));
  do {
    PutInFront(out);
    PutBehind(out);
  } while (out.size() < 77);
  return out;
}

std::string MiddlePart(const FileRecord& file) {
  std::string out;
  AppendMiddlePart(out, file);
  return out;
}

std::string ListedDescription(std::string_view description) {
  std::string out;
  AppendListedDescription(out, description);
  return out;
}

std::string ExtendedLine(std::string_view line) {
  std::string out;
  AppendExtendedLine(out, line);
  return out;
}

namespace {

// Decimal digits of n right-aligned in width columns, as RightAlign (IntToText (n)) gives,
// put in front of end; returns where they begin.
char* RightAligned(char* end, std::int32_t n, std::ptrdiff_t width) {
  char* p = end;
  std::uint32_t magnitude =
      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--p = '-';
  while (end - p < width) *--p = ' ';
  return p;
}

// The pairs of digits of 0 to 99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// n, below 10,000 and with no more digits than width (3 or 4), right-aligned in width
// columns at out.
void PutRightAligned(char* out, unsigned n, int width) {
  char field[4] = {' ', ' ', ' ', ' '};
  const char* low = kDigitPairs + 2 * (n % 100);
  field[2] = n >= 10 ? low[0] : ' ';
  field[3] = low[1];
  if (n >= 100) {
    const char* high = kDigitPairs + 2 * (n / 100);
    field[0] = n >= 1000 ? high[0] : ' ';
    field[1] = high[1];
  }
  std::memcpy(out, field + (4 - width), static_cast<std::size_t>(width));
}

// Where the next mark is at or after from, or the text's end.
std::size_t Next(std::string_view text, char mark, std::size_t from) {
  if (from >= text.size()) return text.size();
  const void* at = std::memchr(text.data() + from, mark, text.size() - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : text.size();
}

}  // namespace

std::size_t MiddlePartInto(std::uint8_t status, std::int16_t cts, std::uint16_t blocks, char* out) {
  std::string_view flag;
  if (status & kOffline) {
    flag = "  OFFLINE   ";
  } else if (status & kResumeLater) {
    flag = "  RESUME    ";
  } else if (status & kUnvalid) {
    flag = "  UNVALID   ";
  }
  if (!flag.empty()) {
    std::memcpy(out, flag.data(), flag.size());
    return flag.size();
  }
  // The usual count of 0 to 999 in its 3 columns, then the size, which never has more than
  // 4 digits ((65535 + 4) / 8 is 8192), in its 4: each field written whole, not digit by
  // digit with its blanks after.
  if (cts >= 0 && cts < 1000) {
    PutRightAligned(out, static_cast<unsigned>(cts), 3);
    out[3] = ' ';
    out[4] = ' ';
    PutRightAligned(out + 5, static_cast<unsigned>(KilobytesOf(blocks)), 4);
    out[9] = 'k';
    out[10] = ' ';
    out[11] = ' ';
    return 12;
  }
  // Built from its end: "k  ", the size in 4 columns, two blanks, the count in 3.
  char text[24];
  char* end = text + sizeof text;
  char* p = end - 3;
  p[0] = 'k';
  p[1] = ' ';
  p[2] = ' ';
  p = RightAligned(p, KilobytesOf(blocks), 4);
  *--p = ' ';
  *--p = ' ';
  p = RightAligned(p, cts, 3);
  auto size = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, size);
  return size;
}

void AppendMiddlePart(std::string& out, const FileRecord& file) {
  char text[kMiddlePartMax];
  out.append(text, MiddlePartInto(file.status, file.cts, file.blocks, text));
}

std::size_t StripInto(std::string_view text, char* out) {
  text = text.substr(0, 255);
  // Both removals in one pass: "|" takes the two characters behind it out of the text, and
  // "^" takes the one that follows it among the characters the first removal leaves, which
  // may come after a "|" code. Plain runs between marks are copied whole.
  char* start = out;
  bool dropNext = false;  // a "^" is waiting for the character it removes
  std::size_t pipe = Next(text, '|', 0);
  std::size_t caret = Next(text, '^', 0);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t mark = std::min(pipe, caret);
    if (at < mark) {
      if (dropNext) {
        dropNext = false;
        ++at;
        continue;
      }
      std::memcpy(out, text.data() + at, mark - at);
      out += mark - at;
      at = mark;
      continue;
    }
    if (at == pipe) {
      at += 3;
      pipe = Next(text, '|', at);
      if (caret < at) caret = Next(text, '^', at);
    } else {
      // This "^" is either the character a "^" before it removes, or a code of its own.
      dropNext = !dropNext;
      ++at;
      caret = Next(text, '^', at);
    }
  }
  return static_cast<std::size_t>(out - start);
}

void AppendStripped(std::string& out, std::string_view text) {
  char stripped[255];
  out.append(stripped, StripInto(text, stripped));
}

void AppendListedDescription(std::string& out, std::string_view description) {
  AppendStripped(out, description.substr(0, 50));
}

void AppendExtendedLine(std::string& out, std::string_view line) {
  out.append(25, ' ');
  AppendStripped(out, line.substr(0, 50));
}

std::string AreaTitleText(std::string_view areaTitle) {
  std::string text = "FILE AREA: (";
  text.append(areaTitle);
  text.push_back(')');
  return text;
}

std::string GrandTotalText(std::int64_t kilobytes, std::int64_t files) {
  return "TOTAL of " + IntToText(kilobytes) + "k in " + IntToText(files) + " file(s)";
}

std::string AreaTotalsText(std::int64_t kilobytes, std::int64_t files) {
  return RightAlign(IntToText(kilobytes), 14) + "k  in " + IntToText(files) + " file(s)";
}

}  // namespace tovran
