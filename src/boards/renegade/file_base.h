// Renegade's file-area records (FBASES.dat, an area's .DIR and .SCN files, extended.dat),
// decoded at their offsets, and the readers its board uses on them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "listing/board.h"
#include "platform/files.h"
#include "run/context.h"
#include "util/bytes.h"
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

// One record of an area's .DIR file, read where it lies: the one place its offsets are
// written. It holds a whole record's bytes or none (an empty slot, which reads as zeros and
// empty texts); its texts are views into those bytes.
struct FileRecordView {
  std::string_view bytes;
  std::string_view FileName() const { return Counted(0, 12); }      // no "." marks an empty slot
  std::string_view Description() const { return Counted(13, 60); }  // may hold colour codes
  std::int16_t Cts() const { return static_cast<std::int16_t>(U16(74)); }
  std::uint16_t Blocks() const { return U16(79); }       // 128-byte blocks
  std::uint16_t DateNumber() const { return U16(129); }  // days since 01/01/85
  std::int32_t ExtendedIndex() const { return static_cast<std::int32_t>(U32(131)); }  // -1: none
  std::uint8_t Status() const { return Whole() ? Byte(135) : 0; }  // FileStatus bits

 private:
  bool Whole() const { return bytes.size() == kFileRecordSize; }
  std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes[at]); }
  std::uint16_t U16(std::size_t at) const {
    return Whole() ? static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8) : 0;
  }
  std::uint32_t U32(std::size_t at) const {
    return Whole() ? std::uint32_t{U16(at)} | std::uint32_t{U16(at + 2)} << 16 : 0;
  }
  // A length byte, and as many of the characters behind it as the capacity holds.
  std::string_view Counted(std::size_t at, std::size_t capacity) const {
    if (!Whole()) return {};
    std::size_t length = Byte(at) < capacity ? Byte(at) : capacity;
    return bytes.substr(at + 1, length);
  }
};

// The size of a file in kilobytes: blocks of 128 bytes, halves rounded up.
inline std::int32_t KilobytesOf(std::uint16_t blocks) {
  return (std::int32_t{blocks} + 4) / 8;
}

// One byte of an area's .SCN file: byte k belongs to users.dat record k + 1; 0 means the area
// is not in that user's scan set.
using ScanFlag = std::uint8_t;

// One record of extended.dat: up to four more description lines; the first empty one ends
// the description.
struct ExtendedDescRecord {
  std::array<CountedString<50>, 4> lines;  // at 0, 51, 102, 153
};

FileBaseRecord DecodeFileBaseRecord(std::string_view bytes);
ExtendedDescRecord DecodeExtendedDescRecord(std::string_view bytes);

// Whole records of one file read ahead in a single read: records first to first + count - 1
// as they stood when the block was read. A record cut short by the end of the file is not in
// the block; the next read starts at it, so the file is read exactly as far as it reaches.
class RecordBlock {
 public:
  static constexpr std::size_t kBytes = 64 * 1024;
  explicit RecordBlock(std::size_t recordSize) : recordSize_(recordSize) {}
  // The bytes of record index when the block holds it, else empty.
  std::string_view Find(std::int64_t index) const;
  // Reads up to maxRecords records from index on (at least one is asked for). Seeks only
  // when the file is not already there. kDosOk when at least one whole record came.
  DosError Fill(Files& files, FileHandle handle, std::int64_t index, std::int64_t maxRecords);
  // The file position after the last Fill, -1 when unknown.
  std::int64_t FilePosition() const { return filePosition_; }
  // Forgets the records and the file position (a new handle, or the file closed).
  void Reset();
  std::int64_t RecordsPerBlock() const { return static_cast<std::int64_t>(kBytes / recordSize_); }

 private:
  std::size_t recordSize_;
  std::unique_ptr<char[]> bytes_;
  std::int64_t first_ = 0;
  std::int64_t count_ = 0;
  std::int64_t filePosition_ = 0;
};

// A file of the BBS's data directory: DataPath, the name and the extension, joined as they are.
std::string DataFile(const Door& door, std::string_view name, std::string_view extension = {});

// An area's fileName names files in the data directory only: no "\\", "/", ":", ".." or NUL.
bool AreaFileNameUsable(std::string_view fileName);

// DataPath + "FBASES.dat", read one area at a time in order. The handle lives in the door's
// file table, so every way out closes it. Records come from blocks read ahead, so a scan makes
// one read for many areas; what a record holds and when the file ends are as a read of each
// record at its turn would find them.
class FileBaseReader {
 public:
  explicit FileBaseReader(Door& door) : door_(door) {}
  // Opens the file; a failure is the run-time I/O stop.
  void Open();
  // Reads record k into the buffer. A failed read is noted and otherwise ignored: the buffer
  // keeps the area it held.
  void ReadFileBase(std::int64_t k);
  // True when no whole record is left after the last read, as a file of records counts them.
  // Records the BBS adds meanwhile are areas too.
  bool AtEnd();
  void Close();
  const FileBaseRecord& Record() const { return record_; }
  DosError LastReadError() const { return lastReadError_; }

 private:
  Door& door_;
  FileBaseRecord record_;
  DosError lastReadError_ = kDosOk;
  RecordBlock block_{kFileBaseRecordSize};
  std::int64_t position_ = 0;  // where a read of one record at a time would have left the file
};

// Reads the caller's byte n - 1 of DataPath + fileName + ".SCN", creating a missing file
// empty. A byte that cannot be read counts as "not in the scan set" (0).
ScanFlag ReadScanFlag(Door& door, std::string_view fileName, std::int32_t userNumber);

// The area's DataPath + fileName + ".DIR", one open at a time, read in blocks of records.
class FileListReader {
 public:
  explicit FileListReader(Door& door) : door_(door) {}
  // Opens the list, creating a missing file empty; a failure to create is the I/O stop.
  void OpenFileList(std::string_view fileName);
  // Whole records in the file; more than 32767 is the run-time range error.
  std::int16_t FileCount();
  // Reads record i into the buffer. A failed read is noted and leaves an empty slot, which
  // is never listed. Records up to the count come from one block read.
  void ReadFileRecord(std::int16_t i);
  void CloseFileList();
  // The record read last: its bytes as the file holds them, valid until the next read; empty for an
  // empty slot.
  std::string_view RecordBytes() const { return bytes_; }
  DosError LastReadError() const { return lastReadError_; }

 private:
  Door& door_;
  std::string path_;
  std::string_view bytes_;
  DosError lastReadError_ = kDosOk;
  std::int32_t count_ = 0;  // records taken as the area's files by FileCount
  RecordBlock block_{kFileRecordSize};
};

// extended.dat, held open for one area and read by record number. A read that fails on the
// held file opens it afresh and tries once more, so a file the BBS creates, grows or replaces
// meanwhile reads as a fresh open for each description would read it.
class ExtendedDescReader {
 public:
  explicit ExtendedDescReader(Door& door) : door_(door) {}
  ~ExtendedDescReader() { Close(); }
  ExtendedDescReader(const ExtendedDescReader&) = delete;
  ExtendedDescReader& operator=(const ExtendedDescReader&) = delete;
  // True when record index could be read whole; on false nothing of the file is listed.
  bool ReadExtendedDescription(std::int32_t index, ExtendedDescRecord& record);
  void Close();

 private:
  bool OpenHeld();
  bool ReadHeld(std::int32_t index, ExtendedDescRecord& record);
  Door& door_;
  RecordBlock block_{kExtendedDescRecordSize};
  std::int64_t used_ = 0;  // records of the current block read so far
};

}  // namespace tovran
