// FILES.BBS lines read into files, and the areas found among a folder tree's files.
#include "boards/filesbbs/files_list.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tovran::filesbbs {
namespace {

// Splits the lines of a file list into names, counts, sizes, dates and descriptions, and finds the
// folders that hold such a list. The line functions work on views into the caller's line;
// ParseList sends each line through a ListReader, which copies what it keeps and holds one file
// open until the next file line or Finish. KindOfLine sorts lines by the same rules for callers
// that do their own reading. FindAreas stands apart and works on paths alone.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// A CR counts as a blank here, so lines that end in CR LF need no other care.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
  // An empty text is refused, so "[]" is not taken for a count.
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// The value of a text of digits alone (checked before); T's largest past it.
template <typename T>
T Number(std::string_view s) {
  constexpr T kMost = std::numeric_limits<T>::max();
  T value = 0;
  // Too few digits to pass T's largest: no check for each.
  if (s.size() <= static_cast<std::size_t>(std::numeric_limits<T>::digits10)) {
    for (char c : s) value = static_cast<T>(value * 10 + static_cast<T>(c - '0'));
    return value;
  }
  for (char c : s) {
    const T digit = static_cast<T>(c - '0');
    // The test comes before the multiplication, which could wrap. For 32 bits, "4294967296"
    // reaches 429496729 with the digit 6 left; (4294967295 - 6) / 10 is 429496728, so the largest
    // value is answered. With a last digit of 5 the limit is 429496729 and the number is read
    // exactly.
    if (value > (kMost - digit) / 10) return kMost;
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

// The end of the word at from (from itself at a blank), and of the blanks at from.
std::size_t WordEnd(std::string_view s, std::size_t from) {
  while (from < s.size() && !IsBlank(s[from])) ++from;
  return from;
}

std::size_t BlanksEnd(std::string_view s, std::size_t from) {
  while (from < s.size() && IsBlank(s[from])) ++from;
  return from;
}

// MM-DD-YY and its kin into date, digit by digit; false for anything else.
bool ReadListDate(std::string_view text, ListedDate& date) {
  // The fixed positions read below rely on this length check.
  if (text.size() != 8 && text.size() != 10) return false;
  const char sep = text[2];
  if ((sep != '-' && sep != '/') || text[5] != sep) return false;
  int year = 0;
  for (std::size_t i = 6; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    year = year * 10 + (text[i] - '0');
  }
  if (!IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4]))
    return false;
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  // Only the two-digit form is shifted: 79 becomes 2079 and 80 becomes 1980.
  if (text.size() == 8) year += year < 80 ? 2000 : 1900;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  // Written after all the checks, so a refused text leaves the caller's date as it was.
  date = {year, month, day};
  return true;
}

bool IsListName(std::string_view name) {
  constexpr std::string_view kList = "files.bbs";
  if (name.size() != kList.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The name is lowered before the comparison, so kList must stay in lower case. The cast keeps
    // bytes above 127 from reaching tolower as negative values.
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
  // The first entry is pushed even when empty, so continuation lines always start at the second.
  file.description.push_back(std::string(view.description));
  return file;
}

std::string ContinuationText(std::string_view line) {
  return std::string(ContinuationView(line));
}

}  // namespace

// In "GAME.ZIP  [12] A game" the name ends at 8, the count starts at 10, and at then moves to "A
// game". A part that does not fit leaves at where it was, so "[beta] tool" stays in the
// description whole. The views are valid only as long as the line's characters.
FileLineView ParseFileLine(std::string_view line) {
  // Read by position, once for every file: no word is copied or handed back through memory.
  FileLineView file;
  const std::size_t n = line.size();
  std::size_t at = WordEnd(line, 0);
  file.name = line.substr(0, at);
  at = BlanksEnd(line, at);
  // "[N]": a download count.
  if (n - at > 2 && line[at] == '[') {
    const std::size_t close = line.find(']', at);
    if (close != std::string_view::npos && AllDigits(line.substr(at + 1, close - at - 1))) {
      file.downloads = Number<std::uint32_t>(line.substr(at + 1, close - at - 1));
      at = BlanksEnd(line, close + 1);
    }
  }
  // PCBoard's size and date, only together.
  const std::size_t sizeEnd = WordEnd(line, at);
  const std::string_view size = line.substr(at, sizeEnd - at);
  // Digits alone prove nothing: in "2000 maps" the next word is no date, so both words remain
  // description.
  if (AllDigits(size)) {
    const std::size_t dateStart = BlanksEnd(line, sizeEnd);
    const std::size_t dateEnd = WordEnd(line, dateStart);
    ListedDate date;
    if (ReadListDate(line.substr(dateStart, dateEnd - dateStart), date)) {
      file.size = Number<std::uint64_t>(size);
      file.date = date;
      at = BlanksEnd(line, dateEnd);
    }
  }
  file.description = TrimEnd(line.substr(at));
  return file;
}

std::string_view ContinuationView(std::string_view line) {
  std::string_view text = SkipBlanks(line);
  if (!text.empty() && (text[0] == '|' || text[0] == '+')) {
    text.remove_prefix(1);
    // Just one blank goes after the mark, so deeper indentation is kept: "  |   x" gives two
    // spaces and "x".
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  }
  return TrimEnd(text);
}

LineKind KindOfLine(std::string_view line) {
  // Trimmed first, so a line of blanks alone is kOther and not a continuation. ListReader::Take
  // repeats these tests; a change here belongs there too.
  line = TrimEnd(line);
  if (line.empty()) return LineKind::kOther;
  if (IsBlank(line[0])) return LineKind::kContinuation;
  if (line[0] == '-' || line[0] == ';' || line[0] == '.') return LineKind::kOther;
  return LineKind::kFile;
}

std::optional<ListedDate> ParseListDate(std::string_view text) {
  ListedDate date;
  if (!ReadListDate(text, date)) return std::nullopt;
  return date;
}

std::optional<ListedFile> ListReader::Take(std::string_view line) {
  line = TrimEnd(line);
  if (line.empty()) return std::nullopt;
  if (IsBlank(line[0])) {
    if (open_) open_->description.push_back(ContinuationText(line));
    return std::nullopt;
  }
  // The open file is left alone, so a continuation line after a comment still joins the file above
  // it.
  if (line[0] == '-' || line[0] == ';' || line[0] == '.') return std::nullopt;
  std::optional<ListedFile> closed = std::move(open_);
  open_ = FileLine(line);
  return closed;
}

std::optional<ListedFile> ListReader::Finish() {
  std::optional<ListedFile> closed = std::move(open_);
  // Moving from an optional does not empty it; without the reset a second Finish would answer a
  // file again.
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
  // No later file line closes the last file, so it comes out only here.
  if (auto f = reader.Finish()) files.push_back(std::move(*f));
  return files;
}

std::vector<Area> FindAreas(std::vector<std::string> filePaths, std::string_view rootName) {
  // Sorted so that the first spelling in byte order comes first within a folder: "FILES.BBS" is
  // taken and a "files.bbs" beside it is passed over below.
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
  // The order of whole paths is not that of folders: "a-b/files.bbs" comes before "a/files.bbs"
  // because "-" is below "/", yet the folder "a" comes before "a-b".
  std::stable_sort(areas.begin(), areas.end(),
                   [](const Area& a, const Area& b) { return a.folder < b.folder; });
  return areas;
}

}  // namespace tovran::filesbbs
