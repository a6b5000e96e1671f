// The pieces of the listing's lines.
#include "listing/listing_text.h"

#include <algorithm>
#include <cstddef>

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

std::int32_t KilobytesOf(std::uint16_t blocks) {
  return (std::int32_t{blocks} + 4) / 8;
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

}  // namespace

void AppendMiddlePart(std::string& out, const FileRecord& file) {
  if (file.status & kOffline) {
    out.append("  OFFLINE   ");
  } else if (file.status & kResumeLater) {
    out.append("  RESUME    ");
  } else if (file.status & kUnvalid) {
    out.append("  UNVALID   ");
  } else {
    // Built from its end: "k  ", the size in 4 columns, two blanks, the count in 3.
    char text[40];
    char* end = text + sizeof text;
    char* p = end - 3;
    p[0] = 'k';
    p[1] = ' ';
    p[2] = ' ';
    p = RightAligned(p, KilobytesOf(file.blocks), 4);
    *--p = ' ';
    *--p = ' ';
    p = RightAligned(p, file.cts, 3);
    out.append(p, static_cast<std::size_t>(end - p));
  }
}

namespace {

// Copies text to out without each occurrence of mark and the width - 1 characters behind it;
// returns the length written.
std::size_t WithoutCodes(std::string_view text, char mark, std::size_t width, char* out) {
  std::size_t n = 0;
  while (!text.empty()) {
    std::size_t at = text.find(mark);
    std::string_view kept = text.substr(0, at);
    kept.copy(out + n, kept.size());
    n += kept.size();
    if (at == std::string_view::npos) break;
    text.remove_prefix(std::min(text.size(), at + width));
  }
  return n;
}

}  // namespace

void AppendStripped(std::string& out, std::string_view text) {
  text = text.substr(0, 255);
  if (text.find('|') == std::string_view::npos && text.find('^') == std::string_view::npos) {
    out.append(text);
    return;
  }
  // First every "|" with the two characters behind it, then every "^" with the one behind
  // it, in what is left: the order matters where the two kinds of code meet.
  char piped[255];
  std::size_t n = WithoutCodes(text, '|', 3, piped);
  char stripped[255];
  std::size_t m = WithoutCodes({piped, n}, '^', 2, stripped);
  out.append(stripped, m);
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
