// Decoding the file-area records and reading them from the BBS's data directory.
#include "boards/renegade/file_base.h"

#include <algorithm>
#include <string>

#include "run/door_files.h"
#include "util/bytes.h"

namespace tovran {

std::string DataFile(const Door& door, std::string_view name, std::string_view extension) {
  std::string path = door.state.DataPath.Str();
  path.append(name);
  path.append(extension);
  return path;
}

namespace {

// Opens a BBS record file for reading; a missing one is created empty. Only a file that is
// not there is created: one that exists but cannot be opened is never replaced.
void OpenOrCreate(Door& door, const std::string& path, FileHandle& handle) {
  Files& files = *door.platform.files;
  DosError err = OpenRecordFile(door, path, handle);
  if (err == kDosFileNotFound) err = files.Create(path, handle);
  CheckIo(err, path);
}

}  // namespace

FileBaseRecord DecodeFileBaseRecord(std::string_view b) {
  FileBaseRecord r;
  r.name = ReadCounted(b, 0, 40);
  r.fileName = ReadCounted(b, 41, 255, kFileBaseRecordSize);
  r.acs = ReadCounted(b, 164, 255, kFileBaseRecordSize);
  r.acs2 = ReadCounted(b, 206, 255, kFileBaseRecordSize);
  return r;
}

ExtendedDescRecord DecodeExtendedDescRecord(std::string_view b) {
  ExtendedDescRecord r;
  for (std::size_t j = 0; j < r.lines.size(); ++j) r.lines[j] = ReadCounted(b, j * 51, 50);
  return r;
}

std::string_view RecordBlock::Find(std::int64_t index) const {
  if (index < first_ || index >= first_ + count_) return {};
  return {bytes_.get() + (index - first_) * static_cast<std::int64_t>(recordSize_), recordSize_};
}

DosError RecordBlock::Fill(Files& files, FileHandle handle, std::int64_t index,
                           std::int64_t maxRecords) {
  first_ = index;
  count_ = 0;
  // Left unfilled: only what a read brought in is ever looked at.
  if (!bytes_) bytes_.reset(new char[kBytes]);
  const auto size = static_cast<std::int64_t>(recordSize_);
  std::int64_t offset = index * size;
  if (filePosition_ != offset) {
    filePosition_ = -1;
    if (DosError err = files.Seek(handle, offset); err != kDosOk) return err;
    filePosition_ = offset;
  }
  std::int64_t records = std::clamp<std::int64_t>(maxRecords, 1, RecordsPerBlock());
  std::size_t got = 0;
  if (DosError err =
          files.Read(handle, bytes_.get(), static_cast<std::size_t>(records * size), got);
      err != kDosOk) {
    filePosition_ = -1;
    return err;
  }
  filePosition_ = offset + static_cast<std::int64_t>(got);
  count_ = static_cast<std::int64_t>(got) / size;
  return count_ > 0 ? kDosOk : kDosReadPastEnd;
}

void RecordBlock::Reset() {
  first_ = 0;
  count_ = 0;
  filePosition_ = 0;
}

bool AreaFileNameUsable(std::string_view fileName) {
  for (std::string_view bad : {"\\", "/", ":", ".."}) {
    if (fileName.find(bad) != std::string_view::npos) return false;
  }
  return fileName.find('\0') == std::string_view::npos;
}

void FileBaseReader::Open() {
  std::string path = DataFile(door_, "FBASES.dat");
  CloseQuietly(*door_.platform.files, door_.files.fbasesDat);
  block_.Reset();
  position_ = 0;
  CheckIo(OpenRecordFile(door_, path, door_.files.fbasesDat), path);
}

void FileBaseReader::ReadFileBase(std::int64_t k) {
  std::string_view bytes = block_.Find(k);
  if (bytes.empty()) {
    Files& files = *door_.platform.files;
    lastReadError_ = block_.Fill(files, door_.files.fbasesDat, k, block_.RecordsPerBlock());
    bytes = block_.Find(k);
  }
  const auto recordSize = static_cast<std::int64_t>(kFileBaseRecordSize);
  if (!bytes.empty()) {
    lastReadError_ = kDosOk;
    record_ = DecodeFileBaseRecord(bytes);
    position_ = (k + 1) * recordSize;
  } else {
    // A read of this record alone would have stopped where the file ends.
    std::int64_t at = block_.FilePosition();
    position_ = at >= 0 ? at : k * recordSize;
  }
}

bool FileBaseReader::AtEnd() {
  const auto recordSize = static_cast<std::int64_t>(kFileBaseRecordSize);
  // The next area already read ahead is there.
  if (position_ % recordSize == 0 && !block_.Find(position_ / recordSize).empty()) return false;
  std::int64_t size = 0;
  CheckIo(door_.platform.files->Size(door_.files.fbasesDat, size), "FBASES.dat");
  // A record the BBS is still writing at the end is not an area yet.
  return position_ / recordSize >= size / recordSize;
}

void FileBaseReader::Close() {
  CloseQuietly(*door_.platform.files, door_.files.fbasesDat);
  block_.Reset();
}

ScanFlag ReadScanFlag(Door& door, std::string_view fileName, std::int32_t userNumber) {
  Files& files = *door.platform.files;
  std::string path = DataFile(door, fileName, ".SCN");
  CloseQuietly(files, door.files.scnFile);
  OpenOrCreate(door, path, door.files.scnFile);
  std::uint8_t byte = 0;
  DosError err =
      ReadRecord(files, door.files.scnFile, std::int64_t{userNumber} - 1, kScanFlagSize, &byte);
  CheckIo(CloseChecked(files, door.files.scnFile), path);
  return err == kDosOk ? byte : ScanFlag{0};
}

void FileListReader::OpenFileList(std::string_view fileName) {
  path_ = DataFile(door_, fileName, ".DIR");
  CloseQuietly(*door_.platform.files, door_.files.dirFile);
  block_.Reset();
  count_ = 0;
  OpenOrCreate(door_, path_, door_.files.dirFile);
}

std::int16_t FileListReader::FileCount() {
  std::int64_t size = 0;
  CheckIo(door_.platform.files->Size(door_.files.dirFile, size), path_);
  std::int64_t count = size / static_cast<std::int64_t>(kFileRecordSize);
  if (count > kMaxFileRecords)
    throw IoStop{kRangeError, path_,
                 "it holds " + std::to_string(count) + " file records, more than the " +
                     std::to_string(kMaxFileRecords) + " an area can have"};
  count_ = static_cast<std::int32_t>(count);
  return static_cast<std::int16_t>(count);
}

void FileListReader::ReadFileRecord(std::int16_t i) {
  std::string_view bytes = block_.Find(i);
  if (bytes.empty()) {
    // Only the records counted as the area's files are read ahead; the file may be growing.
    lastReadError_ =
        block_.Fill(*door_.platform.files, door_.files.dirFile, i, std::int64_t{count_} - i);
    bytes = block_.Find(i);
  }
  bytes_ = bytes;
  if (!bytes.empty()) lastReadError_ = kDosOk;
}

void FileListReader::CloseFileList() {
  block_.Reset();
  // The block's bytes are no record once the file is closed.
  bytes_ = {};
  CheckIo(CloseChecked(*door_.platform.files, door_.files.dirFile), path_);
}

bool ExtendedDescReader::OpenHeld() {
  Files& files = *door_.platform.files;
  CloseQuietly(files, door_.files.extendedDat);
  block_.Reset();
  used_ = 0;
  if (OpenRecordFile(door_, DataFile(door_, "extended.dat"), door_.files.extendedDat) != kDosOk) {
    door_.files.extendedDat = kNoFile;
    return false;
  }
  return true;
}

bool ExtendedDescReader::ReadHeld(std::int32_t index, ExtendedDescRecord& record) {
  std::string_view bytes = block_.Find(index);
  if (bytes.empty()) {
    // Read ahead as far as the last block was of use: descriptions that follow one another
    // come in ever larger blocks, scattered ones a few records at a time.
    std::int64_t ahead = std::clamp<std::int64_t>(2 * used_, 4, block_.RecordsPerBlock());
    used_ = 0;
    if (block_.Fill(*door_.platform.files, door_.files.extendedDat, index, ahead) != kDosOk)
      return false;
    bytes = block_.Find(index);
  }
  if (bytes.empty()) return false;
  ++used_;
  record = DecodeExtendedDescRecord(bytes);
  return true;
}

bool ExtendedDescReader::ReadExtendedDescription(std::int32_t index, ExtendedDescRecord& record) {
  // No file has a record there, held or fresh.
  if (index < 0) return false;
  if (door_.files.extendedDat != kNoFile && ReadHeld(index, record)) return true;
  return OpenHeld() && ReadHeld(index, record);
}

void ExtendedDescReader::Close() {
  CloseQuietly(*door_.platform.files, door_.files.extendedDat);
  block_.Reset();
  used_ = 0;
}

}  // namespace tovran
