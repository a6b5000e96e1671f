// WWIV 5's binary records: a directory's .dir entries (144 bytes, record 0 the header), its
// .ext extended descriptions and the user file's 1024-byte records, decoded at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovran {

inline constexpr std::size_t kWwivFileRecordSize = 144;
inline constexpr std::size_t kWwivUserRecordSize = 1024;
inline constexpr std::uint16_t kWwivMaskOffline = 0x0080;
inline constexpr std::uint16_t kWwivMaskExtended = 0x0800;
inline constexpr std::uint32_t kWwivStatusAnsi = 0x00000001;
inline constexpr std::uint8_t kWwivInactiveDeleted = 0x01;
inline constexpr std::uint8_t kWwivInactiveInactive = 0x02;

struct WwivFileRecord {
  std::string fileName;     // as stored: "NAME    .EXT", 12 characters aligned
  std::string description;  // the one-line description
  std::string date;         // "MM/DD/YY", the upload date as text
  std::string uploadedBy;
  std::string actualDate;
  std::uint16_t downloads = 0;
  std::uint16_t mask = 0;
  std::uint32_t uploadTime = 0;  // seconds since 1970, UTC
  std::uint32_t bytes = 0;

  bool Offline() const { return (mask & kWwivMaskOffline) != 0; }
  bool HasExtended() const { return (mask & kWwivMaskExtended) != 0; }
};

// One .dir record; rec holds kWwivFileRecordSize bytes (a shorter one reads as zeros).
WwivFileRecord DecodeWwivFileRecord(std::string_view rec);
// Record 0 keeps the number of files in its size field.
std::uint32_t WwivDirHeaderCount(std::string_view header);

// The .ext file: entries of a 13-byte name, a 16-bit length and that many bytes of text,
// lines ending in CR (LF too). The text of the entry for the aligned name, if any; a length
// running past the end of the file is an error.
struct WwivExtendedLookup {
  std::optional<std::string> text;
  bool truncated = false;
};
WwivExtendedLookup FindWwivExtended(std::string_view extFile, std::string_view alignedName);

struct WwivUserRecord {
  std::string name;
  std::string realName;
  std::string lastOn;  // "MM/DD/YY"
  std::uint8_t inactive = 0;
  std::uint8_t sl = 0, dsl = 0;
  std::uint8_t birthMonth = 0, birthDay = 0, birthYear = 0;  // year since 1900
  std::uint16_t ar = 0, dar = 0;                             // bit n: letter 'A' + n
  std::uint16_t uploaded = 0, downloaded = 0, logons = 0;
  std::uint32_t lastOnTime = 0;  // seconds since 1970, UTC
  std::uint32_t sysstatus = 0;
  std::uint32_t regnum = 0;
  std::uint32_t lastFileScanTime = 0;  // seconds since 1970, UTC; 0 when never

  bool Ansi() const { return (sysstatus & kWwivStatusAnsi) != 0; }
  bool Deleted() const { return (inactive & kWwivInactiveDeleted) != 0; }
};

WwivUserRecord DecodeWwivUserRecord(std::string_view rec);

}  // namespace tovran
