// FILES.BBS lists: the areas found below a board's folder, and each list's lines read into
// files. A file line is its name, then either a description (the plain and Maximus form, an
// optional "[N]" download count first) or PCBoard's "SIZE  MM-DD-YY  description"; a line
// that begins with a blank or a tab continues the file above it (a "|" or "+" in front of its
// text is taken off); a line that begins with "-", ";" or "." is a comment, as is a line
// before the first file that begins with a blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovran::filesbbs {

struct ListedDate {
  int year = 0, month = 0, day = 0;
};

struct ListedFile {
  std::string name;
  std::vector<std::string> description;  // the first line, then the continuation lines
  std::optional<std::uint32_t> downloads;
  std::optional<std::uint64_t> size;
  std::optional<ListedDate> date;
};

// A file line's parts, as views into the line.
struct FileLineView {
  std::string_view name;
  std::string_view description;
  std::optional<std::uint32_t> downloads;
  std::optional<std::uint64_t> size;
  std::optional<ListedDate> date;
};
FileLineView ParseFileLine(std::string_view line);
// A continuation line's text: blanks, then a "|" or "+" and one blank, taken off its front,
// blanks off its end.
std::string_view ContinuationView(std::string_view line);

// What a line of a list is: a file's first line, a continuation of the file above, or
// anything else (a comment, an empty line), which neither opens nor ends a file.
enum class LineKind { kFile, kContinuation, kOther };
LineKind KindOfLine(std::string_view line);

// Reads a list line by line; lines end with LF or CR LF, and a Ctrl-Z ends the list.
class ListReader {
 public:
  // Takes one line (without its end); a file is complete when the next file line or the end
  // comes, so Take answers the file the line closed, if any.
  std::optional<ListedFile> Take(std::string_view line);
  // The file still open at the end, if any.
  std::optional<ListedFile> Finish();

 private:
  std::optional<ListedFile> open_;
};

// A whole list's files in its order.
std::vector<ListedFile> ParseList(std::string_view text);

// A date as lists write it: MM-DD-YY, MM/DD/YY, or with a four-digit year; a two-digit year
// below 80 is 20YY, else 19YY. nullopt for anything else.
std::optional<ListedDate> ParseListDate(std::string_view text);

struct Area {
  std::string folder;    // the path below the root, "/" between parts; "" for the root itself
  std::string title;     // the folder's own name (the root's name for the root)
  std::string listName;  // the list's file name as it is spelled on disk
};

// The areas among the paths of every file below the root (relative, "/" between parts): each
// folder holding a file named FILES.BBS in any case, in the byte order of the folder paths.
// A folder holding more than one spelling takes the first in byte order.
std::vector<Area> FindAreas(std::vector<std::string> filePaths, std::string_view rootName);

}  // namespace tovran::filesbbs
