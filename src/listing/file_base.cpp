// Decoding the file-area records and reading them from the BBS's data directory.
#include "listing/file_base.h"

#include <string>

#include "run/door_files.h"
#include "util/bytes.h"

namespace tovran {
namespace {

std::string DataFile(const Door& door, std::string_view name, std::string_view extension = {}) {
  std::string path = door.state.DataPath.Str();
  path.append(name);
  path.append(extension);
  return path;
}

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

FileRecord DecodeFileRecord(std::string_view b) {
  FileRecord r;
  r.fileName = ReadCounted(b, 0, 12);
  r.description = ReadCounted(b, 13, 60);
  r.cts = ReadS16(b, 74);
  r.blocks = ReadU16(b, 79);
  r.dateNumber = ReadU16(b, 129);
  r.extendedIndex = ReadS32(b, 131);
  r.status = ReadU8(b, 135);
  return r;
}

ExtendedDescRecord DecodeExtendedDescRecord(std::string_view b) {
  ExtendedDescRecord r;
  for (std::size_t j = 0; j < r.lines.size(); ++j) r.lines[j] = ReadCounted(b, j * 51, 50);
  return r;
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
  CheckIo(OpenRecordFile(door_, path, door_.files.fbasesDat), path);
}

void FileBaseReader::ReadFileBase(std::int64_t k) {
  char buffer[kFileBaseRecordSize];
  lastReadError_ =
      ReadRecord(*door_.platform.files, door_.files.fbasesDat, k, kFileBaseRecordSize, buffer);
  if (lastReadError_ == kDosOk) record_ = DecodeFileBaseRecord({buffer, sizeof buffer});
}

bool FileBaseReader::AtEnd() {
  Files& files = *door_.platform.files;
  std::int64_t position = 0;
  std::int64_t size = 0;
  CheckIo(files.Position(door_.files.fbasesDat, position), "FBASES.dat");
  CheckIo(files.Size(door_.files.fbasesDat, size), "FBASES.dat");
  // A record the BBS is still writing at the end is not an area yet.
  const auto recordSize = static_cast<std::int64_t>(kFileBaseRecordSize);
  return position / recordSize >= size / recordSize;
}

void FileBaseReader::Close() {
  CloseQuietly(*door_.platform.files, door_.files.fbasesDat);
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
  OpenOrCreate(door_, path_, door_.files.dirFile);
}

std::int16_t FileListReader::FileCount() {
  std::int64_t size = 0;
  CheckIo(door_.platform.files->Size(door_.files.dirFile, size), path_);
  std::int64_t count = size / static_cast<std::int64_t>(kFileRecordSize);
  if (count > kMaxFileRecords) throw IoStop{kRangeError, "range check error: " + path_};
  return static_cast<std::int16_t>(count);
}

void FileListReader::ReadFileRecord(std::int16_t i) {
  char buffer[kFileRecordSize];
  lastReadError_ =
      ReadRecord(*door_.platform.files, door_.files.dirFile, i, kFileRecordSize, buffer);
  record_ = lastReadError_ == kDosOk ? DecodeFileRecord({buffer, sizeof buffer}) : FileRecord{};
}

void FileListReader::CloseFileList() {
  CheckIo(CloseChecked(*door_.platform.files, door_.files.dirFile), path_);
}

bool ReadExtendedDescription(Door& door, std::int32_t index, ExtendedDescRecord& record) {
  Files& files = *door.platform.files;
  std::string path = DataFile(door, "extended.dat");
  CloseQuietly(files, door.files.extendedDat);
  if (OpenRecordFile(door, path, door.files.extendedDat) != kDosOk) {
    door.files.extendedDat = kNoFile;
    return false;
  }
  char buffer[kExtendedDescRecordSize];
  DosError err = ReadRecord(files, door.files.extendedDat, index, kExtendedDescRecordSize, buffer);
  if (FirstError(err, CloseChecked(files, door.files.extendedDat)) != kDosOk) return false;
  record = DecodeExtendedDescRecord({buffer, sizeof buffer});
  return true;
}

}  // namespace tovran
