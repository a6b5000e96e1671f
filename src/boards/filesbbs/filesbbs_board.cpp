// The FILES.BBS reader behind the board seam: the folder tree walked once a pass for its
// lists, each list split into its lines once from a block that holds it whole (else counted,
// then streamed line by line), the area's folder listed once to tell which files are there.
#include "boards/filesbbs/filesbbs_board.h"

#include <algorithm>
#include <cstring>

#include "boards/board_kind.h"
#include "util/ascii.h"
#include "util/dates.h"

namespace tovran::filesbbs {
namespace {

// Folders below the BBS's folder walked at most.
constexpr int kMaxDepth = 16;
// The list's bytes read at once.
constexpr std::size_t kBlockBytes = 256 * 1024;
// Files of the area folders the walk's listings keep for the pass, at most.
constexpr std::size_t kKeptFiles = 16 * 1024;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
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
      KeepFiles(entries, areas_.back());
      break;
    }
  }
  if (depth >= kMaxDepth) return;
  for (const FolderEntry& entry : entries) {
    if (entry.folder) Walk(path + entry.name + "\\", key + entry.name + "/", entry.name, depth + 1);
  }
}

void FilesBbsBoard::KeepFiles(const std::vector<FolderEntry>& entries, FoundArea& area) {
  std::size_t files = 0;
  for (const FolderEntry& entry : entries) files += entry.folder ? 0 : 1;
  // Past the bound the area's folder is listed again when it is opened: memory stays flat.
  if (kept_ + files > kKeptFiles) return;
  kept_ += files;
  area.kept = true;
  area.disk.reserve(files);
  for (const FolderEntry& entry : entries)
    if (!entry.folder) area.disk.push_back({Upper(entry.name), entry.size, entry.modified});
  std::sort(area.disk.begin(), area.disk.end(),
            [](const OnDisk& a, const OnDisk& b) { return a.upperName < b.upperName; });
}

void FilesBbsBoard::StartPass() {
  areas_.clear();
  kept_ = 0;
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
  // Upper case (the kept names are) against upper case, without making the name's copy.
  auto less = [](std::string_view upper, std::string_view b) {
    const std::size_t n = std::min(upper.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char x = upper[i], y = AsciiUpper(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return upper.size() < b.size();
  };
  const std::vector<OnDisk>& disk = areas_[area_].kept ? areas_[area_].disk : disk_;
  auto it = std::lower_bound(
      disk.begin(), disk.end(), name,
      [&less](const OnDisk& d, std::string_view n) { return less(d.upperName, n); });
  return it != disk.end() && SameIgnoringAsciiCase(it->upperName, name) ? &*it : nullptr;
}

DosError ListStream::Open(Files& files, const std::string& path) {
  Close();
  files_ = &files;
  end_ = at_ = mark_ = lastStart_ = 0;
  ended_ = false;
  if (!block_) {
    capacity_ = kBlockBytes;
    block_ = std::make_unique<char[]>(capacity_);
  }
  return files.OpenRecord(path, handle_);
}

DosError ListStream::Fill() {
  // What is kept moves to the front; a block full of it grows.
  std::memmove(block_.get(), block_.get() + mark_, end_ - mark_);
  end_ -= mark_;
  at_ -= mark_;
  lastStart_ -= std::min(lastStart_, mark_);
  mark_ = 0;
  if (end_ == capacity_) {
    auto bigger = std::make_unique<char[]>(capacity_ * 2);
    std::memcpy(bigger.get(), block_.get(), end_);
    block_ = std::move(bigger);
    capacity_ *= 2;
  }
  std::size_t got = 0;
  const DosError err = files_->Read(handle_, block_.get() + end_, capacity_ - end_, got);
  if (err != kDosOk) return err;
  if (got == 0) ended_ = true;
  // A Ctrl-Z ends the list.
  if (const void* eof = std::memchr(block_.get() + end_, '\x1a', got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(eof) - (block_.get() + end_));
    ended_ = true;
  }
  end_ += got;
  return kDosOk;
}

DosError ListStream::ReadAhead(bool& whole) {
  while (!ended_ && end_ < capacity_) {
    if (DosError err = Fill(); err != kDosOk) return err;
  }
  whole = ended_;
  return kDosOk;
}

DosError ListStream::NextLine(std::string_view& line, bool& got) {
  got = false;
  for (;;) {
    const char* start = block_.get() + at_;
    if (const void* nl = std::memchr(start, '\n', end_ - at_)) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
      line = std::string_view(start, length);
      lastStart_ = at_;
      at_ += length + 1;
      break;
    }
    if (ended_) {
      if (at_ == end_) return kDosOk;
      line = std::string_view(start, end_ - at_);
      lastStart_ = at_;
      at_ = end_;
      break;
    }
    if (DosError err = Fill(); err != kDosOk) return err;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  got = true;
  return kDosOk;
}

void ListStream::Close() noexcept {
  if (files_) tovran::CloseQuietly(*files_, handle_);
  handle_ = kNoFile;
}

DosError ListStream::CloseChecked() {
  if (!files_ || handle_ == kNoFile) return kDosOk;
  return tovran::CloseChecked(*files_, handle_);
}

std::int32_t FilesBbsBoard::OpenFiles() {
  Files& files = *door_.platform.files;
  disk_.clear();
  // The walk's listing of the folder, when it was kept; else the folder listed now.
  if (!areas_[area_].kept) {
    const std::string& folder = areas_[area_].path;
    std::vector<FolderEntry> entries;
    const std::string listed = folder.empty() ? "." : folder;
    CheckIo(files.ListFolder(listed, entries), listed);
    for (const FolderEntry& entry : entries)
      if (!entry.folder) disk_.push_back({Upper(entry.name), entry.size, entry.modified});
    std::sort(disk_.begin(), disk_.end(),
              [](const OnDisk& a, const OnDisk& b) { return a.upperName < b.upperName; });
  }
  // The list keeps no count: it is counted first, then read again, from the block when it
  // holds the whole list (most lists), else from the file.
  listPath_ = ListPath();
  CheckIo(list_.Open(files, listPath_), listPath_);
  CheckIo(list_.ReadAhead(whole_), listPath_);
  // A whole list is split into its lines once, here, and read from them.
  const std::int32_t count = whole_ ? SpanFiles() : CountFiles();
  if (!whole_) {
    CheckIo(list_.CloseChecked(), listPath_);
    CheckIo(list_.Open(files, listPath_), listPath_);
  }
  pending_ = false;
  return count;
}

std::int32_t FilesBbsBoard::CountFiles() {
  std::int32_t count = 0;
  for (;;) {
    std::string_view line;
    bool got = false;
    // The path is copied only for a stop.
    if (DosError err = list_.NextLine(line, got); err != kDosOk) CheckIo(err, listPath_);
    if (!got) return count;
    list_.MarkLastLine();
    if (KindOfLine(line) == LineKind::kFile) ++count;
  }
}

std::int32_t FilesBbsBoard::SpanFiles() {
  spans_.clear();
  spanAt_ = 0;
  std::int32_t count = 0;
  for (;;) {
    std::string_view line;
    bool got = false;
    // The block holds the whole list: no read, no error.
    if (DosError err = list_.NextLine(line, got); err != kDosOk) CheckIo(err, listPath_);
    if (!got) return count;
    const LineKind kind = KindOfLine(line);
    if (kind == LineKind::kFile) {
      ++count;
      spans_.push_back({list_.OffsetOf(line), line.size(), true});
    } else if (kind == LineKind::kContinuation) {
      const std::string_view text = ContinuationView(line);
      spans_.push_back({list_.OffsetOf(text), text.size(), false});
    }
  }
}

bool FilesBbsBoard::NextFromSpans() {
  // Continuation lines before the first file belong to none.
  while (spanAt_ < spans_.size() && !spans_[spanAt_].file) ++spanAt_;
  if (spanAt_ == spans_.size()) return false;
  do {
    lines_.push_back({spans_[spanAt_].offset, spans_[spanAt_].length});
    ++spanAt_;
  } while (spanAt_ < spans_.size() && !spans_[spanAt_].file);
  return true;
}

bool FilesBbsBoard::NextFromStream() {
  std::string_view line;
  bool got = false;
  // The file's first line: the one that ended the file before (the last line read), else
  // the next file line. From here on the block keeps it and all that follows.
  std::size_t firstLength = pendingLength_;
  while (!pending_) {
    if (DosError err = list_.NextLine(line, got); err != kDosOk) CheckIo(err, listPath_);
    if (!got) return false;
    pending_ = KindOfLine(line) == LineKind::kFile;
    firstLength = line.size();
  }
  list_.MarkLastLine();
  lines_.push_back({0, firstLength});
  pending_ = false;
  // Continuation lines to the next file line or the end.
  for (;;) {
    if (DosError err = list_.NextLine(line, got); err != kDosOk) CheckIo(err, listPath_);
    if (!got) return true;
    const LineKind kind = KindOfLine(line);
    if (kind == LineKind::kFile) {
      pending_ = true;
      pendingLength_ = line.size();
      return true;
    }
    if (kind == LineKind::kContinuation) {
      const std::string_view text = ContinuationView(line);
      lines_.push_back({list_.OffsetOf(text), text.size()});
    }
  }
}

const BoardFile& FilesBbsBoard::ReadFile(std::int32_t) {
  file_ = BoardFile{};
  lines_.clear();
  extendedAt_ = 0;
  if (!(whole_ ? NextFromSpans() : NextFromStream())) return file_;
  // Read only now: the reads above may have moved the block.
  const FileLineView parsed = ParseFileLine(list_.AtOffset(lines_[0].offset, lines_[0].length));
  extendedAt_ = 1;
  const OnDisk* disk = Disk(parsed.name);
  file_.present = true;
  file_.name = parsed.name;
  file_.description = parsed.description;
  file_.downloads = Clamped(parsed.downloads.value_or(0));
  const std::uint64_t size =
      parsed.size ? *parsed.size : (disk ? static_cast<std::uint64_t>(disk->size) : 0);
  file_.kilobytes = Clamped((size + 512) / 1024);
  file_.bytes = size;
  if (!disk) file_.status = kOffline;
  if (parsed.date) {
    file_.dayNumber = DayNumberOf(parsed.date->year, parsed.date->month, parsed.date->day);
  } else if (disk) {
    file_.dayNumber = days_.DayNumber(*door_.platform.clock, disk->modified);
  }
  file_.extended = lines_.size() > 1;
  return file_;
}

bool FilesBbsBoard::NextExtendedLine(std::string_view& line) {
  if (extendedAt_ >= lines_.size()) return false;
  line = list_.AtOffset(lines_[extendedAt_].offset, lines_[extendedAt_].length);
  ++extendedAt_;
  return true;
}

void FilesBbsBoard::CloseFiles() {
  CheckIo(list_.CloseChecked(), listPath_);
  disk_.clear();
}

void FilesBbsBoard::LeaveFiles() noexcept {
  list_.Close();
  disk_.clear();
}

// The drop file's facts: his name, his security level where it gives one, and ANSI unless it
// says his terminal has none.
void FilesBbsBoard::DropFileCaller(UserRecord& record) const {
  const DoorState& s = door_.state;
  record = UserRecord{};
  record.userName = s.CallerName.View().substr(0, 36);
  std::uint16_t missing = 0xFFFF & ~1u;  // the name is known
  if (s.DropSecurity >= 0) {
    record.sl = static_cast<std::uint8_t>(std::min(s.DropSecurity, 255));
    missing &= static_cast<std::uint16_t>(~(1u << 2));  // the SL row
  }
  if (s.DropGraphics != 0) record.flags[1] |= 0x80;
  record.missingRows = missing;
}

std::int32_t FilesBbsBoard::FindCaller(std::string_view, std::int32_t shortcut,
                                       UserRecord& record) {
  DropFileCaller(record);
  return shortcut > 0 ? shortcut : 1;
}

void FilesBbsBoard::ReadCaller(std::int32_t, UserRecord& record) {
  DropFileCaller(record);
}

}  // namespace tovran::filesbbs
