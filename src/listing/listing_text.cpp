// The pieces of the listing's lines.
#include "listing/listing_text.h"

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

// Decimal digits of n right-aligned in width columns, as RightAlign (IntToText (n)) gives.
void AppendRightAligned(std::string& out, std::int32_t n, std::size_t width) {
  char digits[12];
  std::size_t len = 0;
  std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  do {
    digits[len++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) digits[len++] = '-';
  if (len < width) out.append(width - len, ' ');
  while (len > 0) out.push_back(digits[--len]);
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
    AppendRightAligned(out, file.cts, 3);
    out.append("  ");
    AppendRightAligned(out, KilobytesOf(file.blocks), 4);
    out.append("k  ");
  }
}

void AppendStripped(std::string& out, std::string_view text) {
  text = text.substr(0, 255);
  // First every "|" with the two characters behind it, then every "^" with the one behind
  // it, in what is left: the order matters where the two kinds of code meet.
  char piped[255];
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      i += 2;
    } else {
      piped[n++] = text[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (piped[i] == '^') {
      ++i;
    } else {
      out.push_back(piped[i]);
    }
  }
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

std::string GrandTotalText(std::int32_t kilobytes, std::int32_t files) {
  return "TOTAL of " + IntToText(kilobytes) + "k in " + IntToText(files) + " file(s)";
}

std::string AreaTotalsText(std::int32_t kilobytes, std::int32_t files) {
  return RightAlign(IntToText(kilobytes), 14) + "k  in " + IntToText(files) + " file(s)";
}

}  // namespace tovran
