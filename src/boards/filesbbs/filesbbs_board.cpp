// The FILES.BBS reader behind the board seam: the folder tree walked once a pass for its
// lists, each list counted and then streamed line by line, the area's folder listed once to
// tell which files are there, their sizes and dates.
#include "boards/filesbbs/filesbbs_board.h"

#include <algorithm>

#include "boards/board_kind.h"
#include "util/ascii.h"
#include "util/dates.h"

namespace tovran::filesbbs {
namespace {

// Folders below the BBS's folder walked at most.
constexpr int kMaxDepth = 16;
// A list's line longer than this is cut (no description is near it).
constexpr std::size_t kLineLimit = 4096;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool IsFileLine(std::string_view line) {
  if (line.empty()) return false;
  const char first = line.front();
  return first != ' ' && first != '\t' && first != '-' && first != ';' && first != '.' &&
         first != '\r';
}

std::int32_t Clamped(std::uint64_t value) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(value, 0x7FFFFFFF));
}

// The root's own name: the folder path's last part.
std::string RootName(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("\\/:");
  std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  return name.empty() ? "." : name;
}

}  // namespace

void FilesBbsBoard::Walk(const std::string& path, const std::string& key, std::string_view name,
                         int depth) {
  std::vector<FolderEntry> entries;
  const std::string listed = path.empty() ? "." : path;
  CheckIo(door_.platform.files->ListFolder(listed, entries), listed);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (const FolderEntry& entry : entries) {
    // Two spellings of the list in one folder: the first in byte order.
    if (!entry.folder && IsFilesBbsName(entry.name)) {
      areas_.push_back({path, key, std::string(name), entry.name});
      break;
    }
  }
  if (depth >= kMaxDepth) return;
  for (const FolderEntry& entry : entries) {
    if (entry.folder) Walk(path + entry.name + "\\", key + entry.name + "/", entry.name, depth + 1);
  }
}

void FilesBbsBoard::StartPass() {
  areas_.clear();
  const std::string root = door_.config.BbsPath.Str();
  Walk(root, "", RootName(root), 0);
  // Areas in the byte order of their folders' paths.
  std::stable_sort(areas_.begin(), areas_.end(),
                   [](const FoundArea& a, const FoundArea& b) { return a.sortKey < b.sortKey; });
}

const BoardArea* FilesBbsBoard::ReadArea(std::int64_t k) {
  next_ = static_cast<std::size_t>(k) + 1;
  area_ = static_cast<std::size_t>(k);
  areaView_ = BoardArea{areas_[area_].title, areas_[area_].title, {}};
  return &areaView_;
}

const FilesBbsBoard::OnDisk* FilesBbsBoard::Disk(std::string_view name) const {
  const std::string upper = Upper(name);
  auto it = std::lower_bound(disk_.begin(), disk_.end(), upper,
                             [](const OnDisk& d, const std::string& n) { return d.upperName < n; });
  return it != disk_.end() && it->upperName == upper ? &*it : nullptr;
}

std::int32_t FilesBbsBoard::OpenFiles() {
  Files& files = *door_.platform.files;
  const std::string& folder = areas_[area_].path;
  std::vector<FolderEntry> entries;
  const std::string listed = folder.empty() ? "." : folder;
  CheckIo(files.ListFolder(listed, entries), listed);
  disk_.clear();
  for (const FolderEntry& entry : entries)
    if (!entry.folder) disk_.push_back({Upper(entry.name), entry.size, entry.modified});
  std::sort(disk_.begin(), disk_.end(),
            [](const OnDisk& a, const OnDisk& b) { return a.upperName < b.upperName; });
  // The list keeps no count: it is counted first, then read again.
  const std::string path = ListPath();
  CheckIo(list_.Open(files, path), path);
  std::int32_t count = 0;
  while (!list_.AtEnd()) {
    if (IsFileLine(list_.ReadLine(1))) ++count;
  }
  CheckIo(list_.LastError(), path);
  list_.Close();
  CheckIo(list_.Open(files, path), path);
  parser_ = ListReader{};
  pending_.reset();
  return count;
}

const BoardFile& FilesBbsBoard::ReadFile(std::int32_t) {
  const std::string path = ListPath();
  std::optional<ListedFile> done;
  while (!done && !list_.AtEnd()) done = parser_.Take(list_.ReadLine(kLineLimit));
  CheckIo(list_.LastError(), path);
  if (!done) done = parser_.Finish();
  file_ = BoardFile{};
  if (!done) return file_;
  current_ = std::move(*done);
  extendedAt_ = 1;
  const OnDisk* disk = Disk(current_.name);
  file_.present = true;
  file_.name = current_.name;
  if (!current_.description.empty()) file_.description = current_.description[0];
  file_.downloads = Clamped(current_.downloads.value_or(0));
  const std::uint64_t size =
      current_.size ? *current_.size : (disk ? static_cast<std::uint64_t>(disk->size) : 0);
  file_.kilobytes = Clamped((size + 512) / 1024);
  if (!disk) file_.status = kOffline;
  if (current_.date) {
    file_.dayNumber = DayNumberOf(current_.date->year, current_.date->month, current_.date->day);
  } else if (disk) {
    CalendarDate date;
    TimeOfDay time;
    door_.platform.clock->LocalTimeOf(disk->modified, date, time);
    file_.dayNumber = DayNumberOf(date.year, date.month, date.day);
  }
  file_.extended = current_.description.size() > 1;
  return file_;
}

bool FilesBbsBoard::NextExtendedLine(std::string_view& line) {
  if (extendedAt_ >= current_.description.size()) return false;
  line = current_.description[extendedAt_++];
  return true;
}

void FilesBbsBoard::CloseFiles() {
  list_.Close();
  CheckIo(list_.LastError(), ListPath());
  disk_.clear();
}

void FilesBbsBoard::LeaveFiles() noexcept {
  list_.Close();
  disk_.clear();
}

std::int32_t FilesBbsBoard::FindCaller(std::string_view name, std::int32_t shortcut,
                                       UserRecord& record) {
  record = UserRecord{};
  record.userName = name.substr(0, 36);
  // The drop file's caller has ANSI: the BBSes that hand FILES.BBS boards to doors draw it.
  record.flags[1] |= 0x80;
  record.missingRows = 0xFFFF & ~1u;  // the name alone is known
  return shortcut > 0 ? shortcut : 1;
}

void FilesBbsBoard::ReadCaller(std::int32_t, UserRecord& record) {
  const std::string name = door_.state.CallerName.Str();
  const std::uint16_t flags = record.flags[1];
  record = UserRecord{};
  record.userName = std::string_view(name).substr(0, 36);
  record.flags[1] = static_cast<std::uint8_t>(flags);
  record.missingRows = 0xFFFF & ~1u;
}

}  // namespace tovran::filesbbs
