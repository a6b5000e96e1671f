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

}  // namespace

std::size_t MiddlePartInto(std::uint8_t status, std::int32_t downloads, std::int32_t kilobytes,
                           char* out) {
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
  // The usual count of 0 to 999 in its 3 columns, then a size of up to 4 digits in its 4:
  // each field written whole, not digit by digit with its blanks after.
  if (downloads >= 0 && downloads < 1000 && kilobytes >= 0 && kilobytes < 10000) {
    PutRightAligned(out, static_cast<unsigned>(downloads), 3);
    out[3] = ' ';
    out[4] = ' ';
    PutRightAligned(out + 5, static_cast<unsigned>(kilobytes), 4);
    out[9] = 'k';
    out[10] = ' ';
    out[11] = ' ';
    return 12;
  }
  // Built from its end: "k  ", the size in 4 columns, two blanks, the count in 3.
  char text[kMiddlePartMax];
  char* end = text + sizeof text;
  char* p = end - 3;
  p[0] = 'k';
  p[1] = ' ';
  p[2] = ' ';
  p = RightAligned(p, kilobytes, 4);
  *--p = ' ';
  *--p = ' ';
  p = RightAligned(p, downloads, 3);
  auto size = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, size);
  return size;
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
