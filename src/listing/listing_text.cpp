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
  if (file.status & kOffline) return "  OFFLINE   ";
  if (file.status & kResumeLater) return "  RESUME    ";
  if (file.status & kUnvalid) return "  UNVALID   ";
  return RightAlign(IntToText(file.cts), 3) + "  " +
         RightAlign(IntToText(KilobytesOf(file.blocks)), 4) + "k  ";
}

std::string ListedDescription(std::string_view description) {
  return StripColorCodes(description.substr(0, 50));
}

std::string ExtendedLine(std::string_view line) {
  return std::string(25, ' ') + StripColorCodes(line.substr(0, 50));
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
