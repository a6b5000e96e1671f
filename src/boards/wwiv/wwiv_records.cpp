// WWIV's records read field by field from their documented offsets, little-endian; the C
// strings end at their first NUL or their field's end, whichever comes first.
#include "boards/wwiv/wwiv_records.h"

#include "util/bytes.h"

namespace tovran {
namespace {

std::string CString(std::string_view rec, std::size_t at, std::size_t capacity) {
  if (at >= rec.size()) return {};
  std::string_view field = rec.substr(at, capacity);
  std::size_t end = field.find('\0');
  return std::string(field.substr(0, end));
}

}  // namespace

WwivFileRecord DecodeWwivFileRecord(std::string_view rec) {
  WwivFileRecord file;
  file.fileName = CString(rec, 0, 13);
  file.description = CString(rec, 13, 59);
  file.date = CString(rec, 72, 9);
  file.uploadedBy = CString(rec, 81, 37);
  file.actualDate = CString(rec, 118, 9);
  file.downloads = ReadU16(rec, 128);
  file.mask = ReadU16(rec, 134);
  file.uploadTime = ReadU32(rec, 136);
  file.bytes = ReadU32(rec, 140);
  return file;
}

// The same offset from which DecodeWwivFileRecord reads bytes.
std::uint32_t WwivDirHeaderCount(std::string_view header) {
  return ReadU32(header, 140);
}

// Walks the entries from the start, since only an entry's length tells where the next begins. The
// first match ends the walk, so damage behind it is not reported.
WwivExtendedLookup FindWwivExtended(std::string_view extFile, std::string_view alignedName) {
  constexpr std::size_t kHeader = 15;  // name[13], then int16 length
  WwivExtendedLookup found;
  std::size_t at = 0;
  while (at < extFile.size()) {
    if (extFile.size() - at < kHeader) {
      found.truncated = true;
      return found;
    }
    std::string name = CString(extFile, at, 13);
    std::int16_t length = ReadS16(extFile, at + 13);
    // A negative length counts as no text; the walk still moves on by the 15 header bytes.
    std::size_t textLength = length < 0 ? 0 : static_cast<std::size_t>(length);
    // The header check above keeps this subtraction from wrapping. With 20 bytes left, 5 can be
    // text, so a length of 6 is truncated.
    if (extFile.size() - at - kHeader < textLength) {
      found.truncated = true;
      return found;
    }
    // An exact comparison: case and padding blanks must match the stored name.
    if (name == alignedName) {
      found.text = std::string(extFile.substr(at + kHeader, textLength));
      return found;
    }
    at += kHeader + textLength;
  }
  return found;
}

WwivUserRecord DecodeWwivUserRecord(std::string_view rec) {
  WwivUserRecord user;
  user.name = CString(rec, 0, 31);
  user.realName = CString(rec, 31, 21);
  user.lastOn = CString(rec, 174, 9);
  user.inactive = ReadU8(rec, 576);
  user.sl = ReadU8(rec, 584);
  user.dsl = ReadU8(rec, 585);
  user.birthMonth = ReadU8(rec, 630);
  user.birthDay = ReadU8(rec, 631);
  user.birthYear = ReadU8(rec, 632);
  user.ar = ReadU16(rec, 706);
  user.dar = ReadU16(rec, 708);
  user.uploaded = ReadU16(rec, 714);
  user.downloaded = ReadU16(rec, 716);
  user.logons = ReadU16(rec, 720);
  user.lastOnTime = ReadU32(rec, 796);
  user.sysstatus = ReadU32(rec, 800);
  user.regnum = ReadU32(rec, 804);
  user.lastFileScanTime = ReadU32(rec, 820);
  return user;
}

}  // namespace tovran
