// The BBS's file-area records (FBASES.dat, an area's .DIR and .SCN files, extended.dat),
// decoded at their offsets, and the readers the area scan uses on them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/door.h"
#include "util/counted_string.h"

namespace tovran {

constexpr std::size_t kFileBaseRecordSize = 237;
constexpr std::size_t kFileRecordSize = 146;
constexpr std::size_t kScanFlagSize = 1;
constexpr std::size_t kExtendedDescRecordSize = 204;
constexpr std::int32_t kMaxFileRecords = 32767;
// The run-time error a .DIR file too long for a 16-bit record index ends the program with.
constexpr int kRangeError = 201;

// One record of FBASES.dat: record k is file area k + 1.
struct FileBaseRecord {
  CountedString<40> name;       // 0, may hold colour codes
  CountedString<255> fileName;  // 41, by its length byte
  CountedString<255> acs;       // 164, by its length byte
  CountedString<255> acs2;      // 206, by its length byte
};

// Bits of FileRecord::status.
enum FileStatus : std::uint8_t {
  kUnvalid = 0x01,
  kOffline = 0x02,
  kResumeLater = 0x04,
};

// One record of an area's .DIR file.
struct FileRecord {
  CountedString<12> fileName;       // 0, no "." marks an empty slot
  CountedString<60> description;    // 13, may hold colour codes
  std::int16_t cts = 0;             // 74
  std::uint16_t blocks = 0;         // 79, 128-byte blocks
  std::uint16_t dateNumber = 0;     // 129, days since 01/01/85
  std::int32_t extendedIndex = -1;  // 131, -1 for none
  std::uint8_t status = 0;          // 135
};

// One byte of an area's .SCN file: byte k belongs to users.dat record k + 1; 0 means the area
// is not in that user's scan set.
using ScanFlag = std::uint8_t;

// One record of extended.dat: up to four more description lines; the first empty one ends
// the description.
struct ExtendedDescRecord {
  std::array<CountedString<50>, 4> lines;  // at 0, 51, 102, 153
};

FileBaseRecord DecodeFileBaseRecord(std::string_view bytes);
FileRecord DecodeFileRecord(std::string_view bytes);
ExtendedDescRecord DecodeExtendedDescRecord(std::string_view bytes);

// An area's fileName names files in the data directory only: no "\\", "/", ":", ".." or NUL.
bool AreaFileNameUsable(std::string_view fileName);

// DataPath + "FBASES.dat", read one area at a time in order. The handle lives in the door's
// file table, so every way out closes it.
class FileBaseReader {
 public:
  explicit FileBaseReader(Door& door) : door_(door) {}
  // Opens the file; a failure is the run-time I/O stop.
  void Open();
  // Reads record k into the buffer. A failed read is noted and otherwise ignored: the buffer
  // keeps the area it held.
  void ReadFileBase(std::int64_t k);
  // True when no whole record is left after the last read, as a file of records counts them.
  bool AtEnd();
  void Close();
  const FileBaseRecord& Record() const { return record_; }
  DosError LastReadError() const { return lastReadError_; }

 private:
  Door& door_;
  FileBaseRecord record_;
  DosError lastReadError_ = kDosOk;
};

// Reads the caller's byte n - 1 of DataPath + fileName + ".SCN", creating a missing file
// empty. A byte that cannot be read counts as "not in the scan set" (0).
ScanFlag ReadScanFlag(Door& door, std::string_view fileName, std::int32_t userNumber);

// The area's DataPath + fileName + ".DIR", one open at a time.
class FileListReader {
 public:
  explicit FileListReader(Door& door) : door_(door) {}
  // Opens the list, creating a missing file empty; a failure to create is the I/O stop.
  void OpenFileList(std::string_view fileName);
  // Whole records in the file; more than 32767 is the run-time range error.
  std::int16_t FileCount();
  // Reads record i into the buffer. A failed read is noted and leaves an empty slot, which
  // is never listed.
  void ReadFileRecord(std::int16_t i);
  void CloseFileList();
  const FileRecord& Record() const { return record_; }
  DosError LastReadError() const { return lastReadError_; }

 private:
  Door& door_;
  std::string path_;
  FileRecord record_;
  DosError lastReadError_ = kDosOk;
};

// Reads record index of DataPath + "extended.dat". True only when the open, the positioning,
// the read and the close all succeeded.
bool ReadExtendedDescription(Door& door, std::int32_t index, ExtendedDescRecord& record);

}  // namespace tovran
