// FILES.BBS lines read into files, and the areas found among a folder tree's files.
#include "boards/filesbbs/files_list.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tovran::filesbbs {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The first blank-separated word and what follows it.
std::string_view Word(std::string_view s, std::string_view& rest) {
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  rest = s.substr(end);
  return s.substr(0, end);
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a text of digits alone (checked before); T's largest past it.
template <typename T>
T Number(std::string_view s) {
  constexpr T kMost = std::numeric_limits<T>::max();
  T value = 0;
  for (char c : s) {
    const T digit = static_cast<T>(c - '0');
    if (value > (kMost - digit) / 10) return kMost;
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

bool IsListName(std::string_view name) {
  constexpr std::string_view kList = "files.bbs";
  if (name.size() != kList.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kList[i]) return false;
  }
  return true;
}

ListedFile FileLine(std::string_view line) {
  const FileLineView view = ParseFileLine(line);
  ListedFile file;
  file.name = std::string(view.name);
  file.downloads = view.downloads;
  file.size = view.size;
  file.date = view.date;
  file.description.push_back(std::string(view.description));
  return file;
}

std::string ContinuationText(std::string_view line) {
  return std::string(ContinuationView(line));
}

}  // namespace

FileLineView ParseFileLine(std::string_view line) {
  FileLineView file;
  std::string_view rest;
  file.name = Word(line, rest);
  rest = SkipBlanks(rest);
  // "[N]": a download count.
  if (rest.size() > 2 && rest[0] == '[') {
    std::size_t close = rest.find(']');
    if (close != std::string_view::npos && AllDigits(rest.substr(1, close - 1))) {
      file.downloads = Number<std::uint32_t>(rest.substr(1, close - 1));
      rest = SkipBlanks(rest.substr(close + 1));
    }
  }
  // PCBoard's size and date, only together.
  std::string_view afterSize, afterDate;
  std::string_view size = Word(rest, afterSize);
  std::string_view date = Word(SkipBlanks(afterSize), afterDate);
  std::optional<ListedDate> parsed = ParseListDate(date);
  if (AllDigits(size) && parsed) {
    file.size = Number<std::uint64_t>(size);
    file.date = parsed;
    rest = SkipBlanks(afterDate);
  }
  file.description = TrimEnd(rest);
  return file;
}

std::string_view ContinuationView(std::string_view line) {
  std::string_view text = SkipBlanks(line);
  if (!text.empty() && (text[0] == '|' || text[0] == '+')) {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  }
  return TrimEnd(text);
}

LineKind KindOfLine(std::string_view line) {
  line = TrimEnd(line);
  if (line.empty()) return LineKind::kOther;
  if (IsBlank(line[0])) return LineKind::kContinuation;
  if (line[0] == '-' || line[0] == ';' || line[0] == '.') return LineKind::kOther;
  return LineKind::kFile;
}

std::optional<ListedDate> ParseListDate(std::string_view text) {
  if (text.size() != 8 && text.size() != 10) return std::nullopt;
  char sep = text[2];
  if ((sep != '-' && sep != '/') || text[5] != sep) return std::nullopt;
  std::string_view mm = text.substr(0, 2), dd = text.substr(3, 2), yy = text.substr(6);
  if (!AllDigits(mm) || !AllDigits(dd) || !AllDigits(yy)) return std::nullopt;
  ListedDate d{Number<int>(yy), Number<int>(mm), Number<int>(dd)};
  if (yy.size() == 2) d.year += d.year < 80 ? 2000 : 1900;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::optional<ListedFile> ListReader::Take(std::string_view line) {
  line = TrimEnd(line);
  if (line.empty()) return std::nullopt;
  if (IsBlank(line[0])) {
    if (open_) open_->description.push_back(ContinuationText(line));
    return std::nullopt;
  }
  if (line[0] == '-' || line[0] == ';' || line[0] == '.') return std::nullopt;
  std::optional<ListedFile> closed = std::move(open_);
  open_ = FileLine(line);
  return closed;
}

std::optional<ListedFile> ListReader::Finish() {
  std::optional<ListedFile> closed = std::move(open_);
  open_.reset();
  return closed;
}

std::vector<ListedFile> ParseList(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  ListReader reader;
  std::vector<ListedFile> files;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (auto f = reader.Take(text.substr(0, end))) files.push_back(std::move(*f));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  if (auto f = reader.Finish()) files.push_back(std::move(*f));
  return files;
}

std::vector<Area> FindAreas(std::vector<std::string> filePaths, std::string_view rootName) {
  std::sort(filePaths.begin(), filePaths.end());
  std::vector<Area> areas;
  for (const std::string& path : filePaths) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsListName(name)) continue;
    if (std::any_of(areas.begin(), areas.end(), [&](const Area& a) { return a.folder == folder; }))
      continue;
    std::size_t parent = folder.rfind('/');
    std::string title = folder.empty()                ? std::string(rootName)
                        : parent == std::string::npos ? folder
                                                      : folder.substr(parent + 1);
    areas.push_back({folder, title, name});
  }
  std::stable_sort(areas.begin(), areas.end(),
                   [](const Area& a, const Area& b) { return a.folder < b.folder; });
  return areas;
}

}  // namespace tovran::filesbbs
