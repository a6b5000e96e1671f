// Synchronet's .ini configuration read: sections with their "key=value" lines, and from
// ctrl/file.ini the file libraries and directories in the BBS's order, each directory with
// its internal code (the library's code prefix and its own code suffix, in lower case, the
// name of its data files), its names, its access rules and its paths; from ctrl/main.ini the
// data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovran::synchronet {

struct IniSection {
  std::string name;  // as written between the brackets; "" for the lines before any
  std::vector<std::pair<std::string, std::string>> keys;

  // The value of the first key of that name (case ignored), nullopt when there is none.
  std::optional<std::string> Get(std::string_view key) const;
  std::string GetOr(std::string_view key, std::string_view fallback) const;
};

// Lines end with LF or CR LF; a line whose first non-blank character is ";" is a comment;
// "[name]" opens a section; "key=value" (blanks around both taken off) adds a key; any other
// line is ignored.
std::vector<IniSection> ParseIni(std::string_view text);

struct FileLibrary {
  std::string name;         // after "lib:"
  std::string description;  // "description", else the name
  std::string codePrefix;
  std::string ars;
  std::string parentPath;
};

struct FileDirectory {
  std::size_t library = 0;  // index into the libraries
  std::string codeSuffix;   // after "dir:LIB:"
  std::string code;         // code prefix + code suffix, lower case
  std::string name;         // "name", else the code suffix
  std::string description;  // "description", else the code suffix
  std::string ars;
  std::string dataDir;  // "data_dir" as written, "" when not set
  std::string path;     // "path" as written, "" when not set
};

struct FileConfig {
  std::vector<FileLibrary> libraries;
  std::vector<FileDirectory> directories;  // in file.ini's order
};

// Libraries and directories of file.ini; a directory whose library is not defined (by name,
// case ignored) is left out, as the BBS leaves it out.
FileConfig ReadFileConfig(std::string_view fileIni);

// The data folder main.ini names ([dir] data), "../data/" when it names none; relative to
// the ctrl folder.
std::string DataFolder(std::string_view mainIni);
// The BBS's name as main.ini keeps it (its first lines' "name"), empty when it names none.
std::string SystemName(std::string_view mainIni);

// The folder of a directory's data files (CODE.sid, .shd, .sdt) for the given ctrl folder and
// data folder, with "/" between the parts: its data_dir, else DATA/dirs; a relative path is
// taken from the ctrl folder, "\" becomes "/".
std::string DirectoryDataFolder(const FileDirectory& dir, std::string_view ctrlFolder,
                                std::string_view dataFolder);

}  // namespace tovran::synchronet
