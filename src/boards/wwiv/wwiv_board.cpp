// WWIV's board: a directory's records read ahead in blocks through the door's files, its
// .ext indexed the first time a listed file has an extended description.
#include "boards/wwiv/wwiv_board.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "boards/board_files.h"
#include "platform/files.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "util/ascii.h"
#include "util/dates.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

constexpr std::int32_t kBlockRecords = 512;
constexpr std::int64_t kStopCheckRecords = 4096;
constexpr std::size_t kExtHeader = 15;  // an entry's name[13], then its int16 length

std::uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint16_t U16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
// A NUL-ended text of at most size bytes at p.
std::string_view CText(const char* p, std::size_t size) {
  const void* nul = std::memchr(p, 0, size);
  return {p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : size};
}

std::string ConfigPath(const std::string& bbsFolder) {
  return FolderPath(bbsFolder) + "config.json";
}

// The data folder config.json names, relative to the BBS's folder unless it is a host path.
std::string DataFolderOf(const std::string& bbsFolder, const std::string& dataDir) {
  if (!dataDir.empty() && dataDir[0] == '/') return FolderPath(dataDir);
  return FolderPath(FolderPath(bbsFolder) + dataDir);
}

WwivDay Today(Door& door) {
  const auto now = static_cast<std::time_t>(DoorNow(door));
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Whether any byte is past ASCII, eight at a time: most texts are ASCII, and the UTF-8 test
// need not walk them byte by byte.
bool HasHighByte(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHigh) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}

// WWIV's text in code page 437, as stored; a text written in UTF-8 (by a tool, or a WWIV
// set to it) brought to code page 437.
std::string_view AsCp437(std::string_view text, std::string& room) {
  return HasHighByte(text) && LooksLikeUtf8(text) ? Utf8AsCp437(text, room) : text;
}

// Spelled out: the standard find_first_of family looks each byte up in its set with memchr.
bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), Space);
}

std::size_t LineEnd(std::string_view text) {
  const auto* end =
      std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
  return end == text.end() ? std::string_view::npos : static_cast<std::size_t>(end - text.begin());
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether the expression names an attribute the user record does not hold (the security
// level table's, the session's, the caller's line).
bool TestsBeyondTheRecord(std::string_view acs) {
  static constexpr std::string_view kKnown[] = {"user.sl",         "user.dsl",    "user.age",
                                                "user.ar",         "user.dar",    "user.sysop",
                                                "user.registered", "user.regnum", "user.name"};
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
  };
  for (std::size_t i = 0; i < acs.size();) {
    if (acs[i] == '"' || acs[i] == '\'') {
      const std::size_t close = acs.find(acs[i], i + 1);
      i = close == std::string_view::npos ? acs.size() : close + 1;
      continue;
    }
    if (!word(acs[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < acs.size() && word(acs[end])) ++end;
    const std::string_view name = acs.substr(i, end - i);
    i = end;
    if (name.find('.') == std::string_view::npos) continue;
    if (name[0] >= '0' && name[0] <= '9') continue;
    bool known = false;
    for (std::string_view k : kKnown) known = known || SameIgnoringAsciiCase(name, k);
    if (!known) return true;
  }
  return false;
}

}  // namespace

bool IsWwivBoard(Door& door, const std::string& bbsFolder) {
  const std::string config = ConfigPath(bbsFolder);
  if (!BoardFileThere(door, config)) return false;
  try {
    const std::string data =
        DataFolderOf(bbsFolder, WwivDataDirectory(ReadBoardFile(door, config)));
    return BoardFileThere(door, data + "dirs.json");
  } catch (const WwivConfigError&) {
    return false;
  } catch (const IoStop&) {
    return false;
  }
}

void WwivBoard::ReadConfiguration() {
  const std::string bbs(door_.config.BbsPath.View());
  const std::string config = ConfigPath(bbs);
  try {
    dataFolder_ = DataFolderOf(bbs, WwivDataDirectory(ReadBoardFile(door_, config)));
  } catch (const WwivConfigError& error) {
    throw IoStop{DosNumber(kDosReadPastEnd), config, error.what()};
  }
  const std::string dirs = DataFile("dirs.json");
  try {
    dirs_ = WwivDirectories(ReadBoardFile(door_, dirs));
  } catch (const WwivConfigError& error) {
    throw IoStop{DosNumber(kDosReadPastEnd), dirs, error.what()};
  }
}

std::string WwivBoard::DataFile(std::string_view name) const {
  return dataFolder_ + std::string(name);
}

void WwivBoard::OpenAreas() {
  if (!configuredForScan_) ReadConfiguration();
  configuredForScan_ = false;
  next_ = 0;
}

const BoardArea* WwivBoard::ReadArea(std::int64_t k) {
  next_ = static_cast<std::size_t>(k) + 1;
  if (k < 0 || static_cast<std::size_t>(k) >= dirs_.size()) return nullptr;
  dir_ = &dirs_[static_cast<std::size_t>(k)];
  // A file name that would lead out of the data folder is not opened.
  if (!PlainFileName(dir_->fileName)) return nullptr;
  areaView_ = BoardArea{AsCp437(dir_->name, title_), dir_->fileName, dir_->acs};
  return &areaView_;
}

// WWIV keeps each caller's chosen directories in a file of its own the door does not read:
// every directory he may see is in his set.
bool WwivBoard::InScanSet(std::int32_t) {
  return true;
}

bool WwivBoard::Access(int) {
  if (!caller_) return false;
  const AccessAnswer answer = WwivDirectoryAccess(dir_->acs, *caller_, Today(door_));
  if (answer == AccessAnswer::cannotEvaluate) {
    LogEvent(door_, "access: " + VisibleCp437(dir_->fileName) + ": the directory's rule \"" +
                        VisibleCp437(dir_->acs) +
                        "\" cannot be evaluated in full: the area is kept from the caller");
  }
  return answer == AccessAnswer::allow;
}

std::int32_t WwivBoard::OpenFiles() {
  dirPath_ = DataFile(dir_->fileName + ".dir");
  count_ = 0;
  blockFirst_ = blockCount_ = 0;
  extRead_ = false;
  // A directory the BBS has not written a file to yet has no .dir: an empty area.
  if (OpenRecordFile(door_, dirPath_, dirFile_) != kDosOk) {
    dirFile_ = kNoFile;
    return 0;
  }
  std::int64_t size = 0;
  CheckIo(door_.platform.files->Size(dirFile_, size), dirPath_);
  // The count is the file's length, as WWIV takes it; a part record is a damaged file.
  if (size % static_cast<std::int64_t>(kWwivFileRecordSize) != 0)
    throw IoStop{DosNumber(kDosReadPastEnd), dirPath_,
                 "its length is not a whole number of 144-byte records (cut short?)"};
  const std::int64_t records = size / static_cast<std::int64_t>(kWwivFileRecordSize);
  count_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(records - 1, 0, std::numeric_limits<std::int32_t>::max()));
  return count_;
}

void WwivBoard::FillBlock(std::int32_t i) {
  Files& files = *door_.platform.files;
  blockFirst_ = i;
  blockCount_ = std::min(kBlockRecords, count_ - i);
  block_.resize(static_cast<std::size_t>(blockCount_) * kWwivFileRecordSize);
  CheckIo(files.Seek(dirFile_, static_cast<std::int64_t>(i + 1) * kWwivFileRecordSize), dirPath_);
  std::size_t got = 0;
  CheckIo(files.Read(dirFile_, block_.data(), block_.size(), got), dirPath_);
  if (got != block_.size()) CheckIo(kDosReadPastEnd, dirPath_);
  if (door_.platform.process && (i / kBlockRecords) % (kStopCheckRecords / kBlockRecords) == 0 &&
      door_.platform.process->StopRequested())
    CloseDown(door_, "stopped by a signal");
}

const BoardFile& WwivBoard::ReadFile(std::int32_t i) {
  if (i < blockFirst_ || i >= blockFirst_ + blockCount_) FillBlock(i);
  const char* rec = block_.data() + static_cast<std::size_t>(i - blockFirst_) * kWwivFileRecordSize;
  record_ = rec;
  extStarted_ = false;
  file_ = BoardFile{};
  file_.name = CText(rec, 13);
  file_.present = !file_.name.empty();
  if (!file_.present) return file_;
  file_.description = AsCp437(CText(rec + 13, 59), description_);
  file_.downloads = U16(rec + 128);
  const std::uint16_t mask = U16(rec + 134);
  if (mask & kWwivMaskOffline) file_.status = kOffline;
  file_.bytes = U32(rec + 140);
  file_.kilobytes = static_cast<std::int32_t>((file_.bytes + 512) / 1024);
  const std::uint32_t uploaded = U32(rec + 136);
  // A record without its time (an old one) has its date as text.
  file_.dayNumber = uploaded != 0 ? days_.DayNumber(*door_.platform.clock, uploaded)
                                  : DateToDayNumber(CText(rec + 72, 9));
  file_.extended = (mask & kWwivMaskExtended) != 0;
  return file_;
}

void WwivBoard::ReadExtendedFile() {
  extRead_ = true;
  ext_.clear();
  extIndex_.clear();
  const std::string path = DataFile(dir_->fileName + ".ext");
  // No .ext: no extended descriptions, as WWIV shows none.
  if (!BoardFileThere(door_, path)) return;
  ext_ = ReadBoardFile(door_, path);
  // An entry cut short ends the index: the entries before it are whole.
  for (std::size_t at = 0; ext_.size() - at >= kExtHeader;) {
    const std::int16_t length = static_cast<std::int16_t>(U16(ext_.data() + at + 13));
    const std::size_t text = length < 0 ? 0 : static_cast<std::size_t>(length);
    if (ext_.size() - at - kExtHeader < text) break;
    extIndex_.emplace(std::string(CText(ext_.data() + at, 13)),
                      std::make_pair(at + kExtHeader, text));
    at += kExtHeader + text;
  }
}

bool WwivBoard::NextExtendedLine(std::string_view& line) {
  if (!extStarted_) {
    extStarted_ = true;
    if (!extRead_) ReadExtendedFile();
    auto it = extIndex_.find(std::string(CText(record_, 13)));
    extRest_ = it == extIndex_.end()
                   ? std::string_view()
                   : std::string_view(ext_).substr(it->second.first, it->second.second);
  }
  // Lines end in CR, or CR LF; trailing blanks go and empty lines are left out, as WWIV
  // shows them.
  while (!extRest_.empty()) {
    const std::size_t end = LineEnd(extRest_);
    std::string_view next = extRest_.substr(0, end);
    extRest_.remove_prefix(end == std::string_view::npos ? extRest_.size() : end + 1);
    if (Blank(next)) continue;
    next = WithoutTrailingBlanks(next);
    line = AsCp437(next, line_);
    return true;
  }
  return false;
}

void WwivBoard::CloseFiles() {
  if (dirFile_ != kNoFile) {
    const FileHandle handle = dirFile_;
    dirFile_ = kNoFile;
    CheckIo(door_.platform.files->Close(handle), dirPath_);
  }
  ext_.clear();
  extIndex_.clear();
}

void WwivBoard::LeaveFiles() noexcept {
  if (dirFile_ != kNoFile) static_cast<void>(door_.platform.files->Close(dirFile_));
  dirFile_ = kNoFile;
  ext_.clear();
  extIndex_.clear();
}

std::int32_t WwivBoard::FindCaller(std::string_view name, std::int32_t shortcut,
                                   UserRecord& record) {
  if (dataFolder_.empty()) ReadConfiguration();
  const std::string path = DataFile("user.lst");
  const std::string users = ReadBoardFile(door_, path);
  const std::size_t records = users.size() / kWwivUserRecordSize;
  auto isCaller = [&](std::size_t n) {
    const WwivUserRecord user = DecodeWwivUserRecord(
        std::string_view(users).substr(n * kWwivUserRecordSize, kWwivUserRecordSize));
    if (user.Deleted() || !SameIgnoringAsciiCase(user.name, name)) return false;
    caller_ = user;
    callerNumber_ = static_cast<std::int32_t>(n);
    return true;
  };
  // Record 0 is no user's; the drop file's number is only a shortcut.
  bool found = shortcut > 0 && static_cast<std::size_t>(shortcut) < records &&
               isCaller(static_cast<std::size_t>(shortcut));
  for (std::size_t n = 1; !found && n < records; ++n) found = isCaller(n);
  if (!found)
    throw IoStop{DosNumber(kDosReadPastEnd), path,
                 "caller " + VisibleCp437(name) + " is not in user.lst"};
  FillRecord(record);
  return callerNumber_;
}

void WwivBoard::ReadCaller(std::int32_t user, UserRecord& record) {
  if (!caller_) return;
  const std::string name = caller_->name;
  FindCaller(name, user, record);
}

void WwivBoard::FillRecord(UserRecord& record) const {
  record = UserRecord{};
  const WwivUserRecord& u = *caller_;
  std::string room;
  record.userName = AsCp437(u.name, room);
  record.sl = u.sl;
  record.dsl = u.dsl;
  if (u.Ansi()) record.flags[1] |= 0x80;
  // "S" starts at his last file scan, where WWIV keeps one, else at his last logon.
  if (u.lastFileScanTime != 0) {
    record.lastOnDate = LocalDateText(u.lastFileScanTime);
  } else if (u.lastOnTime != 0) {
    record.lastOnDate = LocalDateText(u.lastOnTime);
  } else {
    record.lastOnDate = u.lastOn;
  }
  if (u.birthMonth != 0 && u.birthDay != 0) {
    auto two = [](int v) {
      return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
    };
    record.birthDate = two(u.birthMonth) + "/" + two(u.birthDay) + "/" + two(u.birthYear % 100);
  }
  record.calls = u.logons;
  record.uploads = u.uploaded;
  record.downloads = u.downloaded;
}

std::string_view WwivBoard::AccessProblem() const {
  if (!dir_ || !TestsBeyondTheRecord(dir_->acs)) return {};
  return dir_->acs;
}

std::unique_ptr<Board> MakeWwivBoard(Door& door) {
  return std::make_unique<WwivBoard>(door);
}

}  // namespace tovran
