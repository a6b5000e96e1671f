// The .ini reader and file.ini's libraries and directories.
#include "boards/synchronet/file_ini.h"

#include <cctype>

namespace tovran::synchronet {
namespace {

// Reads .ini text into sections and builds the file libraries, the directories and their data
// folders from them. ParseIni does the splitting for each reader here, and keys and section names
// are compared without regard to case. Each directory refers to its library by position in the
// list, so that list must keep its order. Relative folders are resolved against the control folder
// only in DirectoryDataFolder; until then they stay as written.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The "\r" goes too, so files with CRLF line ends read the same as those with LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameNoCase(s.substr(0, prefix.size()), prefix);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsAbsolute(std::string_view path) {
  return !path.empty() &&
         (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// An empty path stays empty; a slash added to it would make it the root folder.
std::string WithSlash(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

// The first of several equal keys wins. No value means the key is absent, while a key with nothing
// after "=" gives an empty string.
std::optional<std::string> IniSection::Get(std::string_view key) const {
  for (const auto& [k, v] : keys) {
    if (SameNoCase(k, key)) return v;
  }
  return std::nullopt;
}

// The fallback stands in only for an absent key, not for an empty value.
std::string IniSection::GetOr(std::string_view key, std::string_view fallback) const {
  std::optional<std::string> v = Get(key);
  return v ? *v : std::string(fallback);
}

std::vector<IniSection> ParseIni(std::string_view text) {
  // Starts with one unnamed section for the keys before any header, so back() below is valid from
  // the first line on.
  std::vector<IniSection> sections(1);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
      continue;
    }
    // Splits at the first "=", so a value may contain more of them: "a=b=c" gives key a and value
    // "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    sections.back().keys.emplace_back(std::string(Trim(line.substr(0, eq))),
                                      std::string(Trim(line.substr(eq + 1))));
  }
  return sections;
}

FileConfig ReadFileConfig(std::string_view fileIni) {
  std::vector<IniSection> sections = ParseIni(fileIni);
  FileConfig config;
  // Libraries are gathered in a pass of their own, so a directory may stand before its library in
  // the file.
  for (const IniSection& s : sections) {
    if (!StartsNoCase(s.name, "lib:")) continue;
    std::string name = s.name.substr(4);
    config.libraries.push_back({name, s.GetOr("description", name), s.GetOr("code_prefix", ""),
                                s.GetOr("ars", ""), s.GetOr("parent_path", "")});
  }
  for (const IniSection& s : sections) {
    if (!StartsNoCase(s.name, "dir:")) continue;
    // A view, since substr on the string itself would make a temporary that dies at the end of
    // this line and leaves rest dangling.
    std::string_view rest = std::string_view(s.name).substr(4);
    // The last colon divides the two, so a library name may hold colons: "dir:A:B:GAMES" is GAMES
    // in library "A:B".
    std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) continue;
    std::string_view libName = rest.substr(0, colon);
    std::string suffix(rest.substr(colon + 1));
    std::size_t lib = 0;
    while (lib < config.libraries.size() && !SameNoCase(config.libraries[lib].name, libName)) ++lib;
    // A directory whose library is not listed is left out, so d.library is a valid index.
    if (lib == config.libraries.size()) continue;
    FileDirectory d;
    d.library = lib;
    d.codeSuffix = suffix;
    // Prefix "MAIN_" and suffix "GAMES" give the code "main_games".
    d.code = Lower(config.libraries[lib].codePrefix + suffix);
    d.name = s.GetOr("name", suffix);
    d.description = s.GetOr("description", suffix);
    d.ars = s.GetOr("ars", "");
    d.dataDir = s.GetOr("data_dir", "");
    d.path = s.GetOr("path", "");
    config.directories.push_back(std::move(d));
  }
  return config;
}

std::string DataFolder(std::string_view mainIni) {
  for (const IniSection& s : ParseIni(mainIni)) {
    if (SameNoCase(s.name, "dir")) return s.GetOr("data", "../data/");
  }
  return "../data/";
}

std::string SystemName(std::string_view mainIni) {
  for (const IniSection& s : ParseIni(mainIni)) {
    if (s.name.empty()) return s.GetOr("name", "");
  }
  return {};
}

std::string DirectoryDataFolder(const FileDirectory& dir, std::string_view ctrlFolder,
                                std::string_view dataFolder) {
  std::string ctrl = WithSlash(std::string(ctrlFolder));
  std::string data = WithSlash(std::string(dataFolder));
  // With control folder "/bbs/ctrl" and data "../data/" this gives "/bbs/ctrl/../data/", and a
  // directory without its own data folder ends up in "/bbs/ctrl/../data/dirs/".
  if (!IsAbsolute(data)) data = ctrl + data;
  std::string folder = dir.dataDir.empty() ? data + "dirs" : WithSlash(dir.dataDir);
  if (!dir.dataDir.empty() && !IsAbsolute(folder)) folder = ctrl + folder;
  return WithSlash(folder);
}

}  // namespace tovran::synchronet
