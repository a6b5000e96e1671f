// Renegade's reader behind the board seam: the scan's asks answered from its records, read
// exactly as far as they are asked for.
#include "boards/renegade/renegade_board.h"

#include <cstring>
#include <limits>
#include <string>

#include "boards/board_files.h"
#include "boards/renegade/acs.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

constexpr std::int64_t kMaxUserNumber = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kStopCheckRecords = 4096;
constexpr int kExtendedLines = 4;

std::string UsersPath(const Door& door) {
  return door.state.DataPath.Str() + "users.dat";
}

// Reads record n of users.dat: seek and read, checked.
std::string ReadUserRecord(Door& door, const std::string& path, std::int64_t n,
                           FileHandle& handle) {
  std::string buffer(kUserRecordSize, '\0');
  CheckIo(ReadRecord(*door.platform.files, handle, n, kUserRecordSize, buffer.data()), path);
  return buffer;
}

// users.dat from record 1 on, up to the first record of the name. No end test of its own: a
// name that is not there ends in the read past the last record. A record number a user number
// cannot hold ends the same way, never as another user.
std::int32_t SearchUsers(Door& door, std::string_view name, const std::string& path,
                         FileHandle& handle, UserRecord& record) {
  for (std::int64_t n = 1;; ++n) {
    if (n > kMaxUserNumber) throw IoStop{DosNumber(kDosReadPastEnd), path};
    // A users.dat of millions of records takes a while: a request to stop is answered.
    if (n % kStopCheckRecords == 0 && door.platform.process &&
        door.platform.process->StopRequested())
      CloseDown(door, "stopped by a signal");
    record = DecodeUserRecord(ReadUserRecord(door, path, n, handle));
    if (record.userName.View().substr(0, 40) == name) return static_cast<std::int32_t>(n);
  }
}

// Record n of users.dat, when it is the caller's: the drop file's record number is only a
// shortcut, since the BBS that wrote the file may number its users otherwise.
bool RecordIsCaller(Door& door, FileHandle& handle, std::int64_t n, std::string_view name,
                    UserRecord& record) {
  std::string buffer(kUserRecordSize, '\0');
  if (ReadRecord(*door.platform.files, handle, n, kUserRecordSize, buffer.data()) != kDosOk)
    return false;
  UserRecord read = DecodeUserRecord(buffer);
  if (read.userName.View().substr(0, 40) != name) return false;
  record = std::move(read);
  return true;
}

}  // namespace

void ReadSystemRecord(Door& door) {
  std::string path = door.config.BbsPath.Str() + "renegade.dat";
  FileHandle& handle = door.files.renegadeDat;
  CheckIo(OpenRecordFile(door, path, handle), path);
  std::string buffer(kSystemRecordSize, '\0');
  CheckIo(ReadRecord(*door.platform.files, handle, 0, kSystemRecordSize, buffer.data()), path);
  CheckIo(CloseChecked(*door.platform.files, handle), path);
  door.state.System = DecodeSystemRecord(buffer);
  door.state.DataPath = door.state.System.dataDirectory.View();
}

void RenegadeBoard::OpenAreas() {
  extended_.Close();
  bases_.Open();
}

void RenegadeBoard::CloseAreas() {
  extended_.Close();
  bases_.Close();
}

const BoardArea* RenegadeBoard::ReadArea(std::int64_t k) {
  bases_.ReadFileBase(k);
  // A record that could not be read is no area: taking it would list the area before it once
  // more, or for the first record one without a name, whose .DIR and .SCN files would then be
  // made in the data folder.
  if (bases_.LastReadError() != kDosOk) return nullptr;
  area_ = bases_.Record();
  // A name that would lead out of the data directory is not opened, nor created.
  if (!AreaFileNameUsable(area_.fileName.View())) return nullptr;
  areaView_ = BoardArea{area_.name.View(), area_.fileName.View(), area_.acs.View()};
  return &areaView_;
}

bool RenegadeBoard::InScanSet(std::int32_t user) {
  return ReadScanFlag(door_, area_.fileName.View(), user) != 0;
}

bool RenegadeBoard::Access(int test) {
  return CheckAcs(door_, test == 0 ? area_.acs.View() : area_.acs2.View());
}

std::int32_t RenegadeBoard::OpenFiles() {
  filesClosed_ = false;
  list_.OpenFileList(area_.fileName.View());
  return list_.FileCount();
}

std::string_view RenegadeBoard::BoardName() {
  name_ = BbsFolderName(door_);
  return name_;
}

const BoardFile& RenegadeBoard::ReadFile(std::int32_t i) {
  list_.ReadFileRecord(static_cast<std::int16_t>(i));
  // Read through a copy the stores below cannot touch.
  const FileRecordView record{list_.RecordBytes()};
  record_ = record;
  extendedLine_ = -1;
  file_.name = record.FileName();
  // An empty slot (or a record that could not be read) has no name, so no ".".
  file_.present =
      !file_.name.empty() && std::memchr(file_.name.data(), '.', file_.name.size()) != nullptr;
  if (file_.present) {
    file_.description = record.Description();
    file_.downloads = record.Cts();
    file_.kilobytes = KilobytesOf(record.Blocks());
    file_.bytes = std::uint64_t{record.Blocks()} * kBlockBytes;
    file_.dayNumber = record.DateNumber();
    file_.status = record.Status();
    file_.extended = record.ExtendedIndex() != -1;
  }
  return file_;
}

bool RenegadeBoard::NextExtendedLine(std::string_view& line) {
  if (extendedLine_ < 0) {
    const std::int32_t index = record_.ExtendedIndex();
    const bool read = index != -1 && extended_.ReadExtendedDescription(index, extendedRecord_);
    extendedLine_ = read ? 0 : kExtendedLines;
  }
  // The first empty line ends the description.
  if (extendedLine_ >= kExtendedLines || extendedRecord_.lines[extendedLine_].empty()) {
    extendedLine_ = kExtendedLines;
    return false;
  }
  line = extendedRecord_.lines[extendedLine_++].View();
  return true;
}

void RenegadeBoard::CloseFiles() {
  list_.CloseFileList();
  filesClosed_ = true;
}

// Left in order, the areas still to come read on in extended.dat; an abort or a stop lets
// it go.
void RenegadeBoard::LeaveFiles() noexcept {
  if (!filesClosed_) extended_.Close();
}

std::int32_t RenegadeBoard::FindCaller(std::string_view name, std::int32_t shortcut,
                                       UserRecord& record) {
  std::string path = UsersPath(door_);
  FileHandle& handle = door_.files.usersDat;
  CheckIo(OpenRecordFile(door_, path, handle), path);
  std::int32_t number = 0;
  try {
    // Record 0 is never the caller's.
    if (shortcut > 0 && RecordIsCaller(door_, handle, shortcut, name, record)) {
      number = shortcut;
    } else {
      number = SearchUsers(door_, name, path, handle, record);
    }
  } catch (IoStop& stop) {
    if (stop.errorNumber == DosNumber(kDosReadPastEnd))
      stop.hint = "caller " + VisibleCp437(name) + " is not in users.dat";
    throw;
  }
  CheckIo(CloseChecked(*door_.platform.files, handle), path);
  return number;
}

void RenegadeBoard::ReadCaller(std::int32_t user, UserRecord& record) {
  std::string path = UsersPath(door_);
  FileHandle& handle = door_.files.usersDat;
  CheckIo(OpenRecordFile(door_, path, handle), path);
  record = DecodeUserRecord(ReadUserRecord(door_, path, user, handle));
  CheckIo(CloseChecked(*door_.platform.files, handle), path);
}

}  // namespace tovran
