// Parsing the readable BBS description and writing it with the fixture writers.
#include "board/fixture_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "board/file_bytes.h"
#include "util/dates.h"

namespace tovran::testing {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// One "key = value" line being applied, with what is needed to report a fault in it.
struct Entry {
  int line;
  std::string key;
  std::string value;

  [[noreturn]] void Fail(const std::string& message) const {
    throw FixtureTextError(line, key + ": " + message);
  }

  template <typename Int>
  Int Number() const {
    std::int64_t v = 0;
    const char* first = value.data();
    const char* last = first + value.size();
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) Fail("not a whole number: \"" + value + "\"");
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
      Fail("out of range: " + value);
    return static_cast<Int>(v);
  }

  bool Flag() const {
    if (value == "yes" || value == "true" || value == "1") return true;
    if (value == "no" || value == "false" || value == "0") return false;
    Fail("expected yes or no, got \"" + value + "\"");
  }

  char Char() const {
    if (value.size() != 1) Fail("expected one character");
    return value[0];
  }

  // Blank-separated byte values, decimal or 0x-prefixed hexadecimal.
  std::string Bytes() const {
    std::string out;
    std::string_view rest = value;
    while (!(rest = Trim(rest)).empty()) {
      std::size_t blank = rest.find_first_of(" \t");
      std::string_view word = rest.substr(0, blank);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
      int base = 10;
      if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
      }
      unsigned v = 0;
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
      if (ec != std::errc() || end != word.data() + word.size() || v > 255)
        Fail("not a byte: \"" + std::string(word) + "\"");
      out.push_back(static_cast<char>(v));
    }
    return out;
  }

  template <std::size_t N>
  void BytesInto(std::uint8_t (&target)[N]) const {
    std::string bytes = Bytes();
    if (bytes.size() != N) Fail("expected " + std::to_string(N) + " bytes");
    for (std::size_t i = 0; i < N; ++i) target[i] = static_cast<std::uint8_t>(bytes[i]);
  }
};

using Setter = std::function<void(const Entry&)>;
using Keys = std::map<std::string, Setter>;

// Unix seconds of noon UTC on a MM/DD/YY or MM/DD/YYYY date.
std::uint32_t NoonOfDate(const Entry& e) {
  const std::string& v = e.value;
  if ((v.size() != 8 && v.size() != 10) || v[2] != '/' || v[5] != '/')
    e.Fail("expected MM/DD/YY or MM/DD/YYYY");
  const int month = std::atoi(v.substr(0, 2).c_str());
  const int day = std::atoi(v.substr(3, 2).c_str());
  int year = std::atoi(v.substr(6).c_str());
  if (v.size() == 8) year = FullYear(year);
  if (month < 1 || month > 12 || day < 1 || day > 31) e.Fail("not a date: " + v);
  return static_cast<std::uint32_t>(DaysSince1970(year, month, day) * 86400 + 43200);
}

// Text with "\1" for Ctrl-A and "\e" for ESC, so colour codes can be written in a line.
std::string WithControls(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == 'e')) {
      out.push_back(text[++i] == '1' ? '\x01' : '\x1b');
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

Keys SyncLibKeys(SyncLib& l) {
  return {
      {"name", [&l](const Entry& e) { l.name = e.value; }},
      {"description", [&l](const Entry& e) { l.description = WithControls(e.value); }},
      {"codePrefix", [&l](const Entry& e) { l.codePrefix = e.value; }},
      {"ars", [&l](const Entry& e) { l.ars = e.value; }},
  };
}

Keys SyncDirKeys(SyncDir& d) {
  return {
      {"library", [&d](const Entry& e) { d.library = e.value; }},
      {"code", [&d](const Entry& e) { d.codeSuffix = e.value; }},
      {"name", [&d](const Entry& e) { d.name = e.value; }},
      {"description", [&d](const Entry& e) { d.description = WithControls(e.value); }},
      {"ars", [&d](const Entry& e) { d.ars = e.value; }},
      {"missing",
       [&d](const Entry& e) {
         if (e.Flag()) d.files.reset();
       }},
  };
}

Keys SyncFileKeys(SyncFile& f) {
  return {
      {"name", [&f](const Entry& e) { f.name = e.value; }},
      {"description", [&f](const Entry& e) { f.description = WithControls(e.value); }},
      {"extended",
       [&f](const Entry& e) {
         if (!f.extended.empty()) f.extended += "\r\n";
         f.extended += WithControls(e.value);
       }},
      {"size", [&f](const Entry& e) { f.size = e.Number<std::uint32_t>(); }},
      {"date", [&f](const Entry& e) { f.imported = NoonOfDate(e); }},
      {"imported", [&f](const Entry& e) { f.imported = e.Number<std::uint32_t>(); }},
      {"downloads", [&f](const Entry& e) { f.timesDownloaded = e.Number<std::uint32_t>(); }},
      {"utf8",
       [&f](const Entry& e) {
         if (e.Flag()) f.auxattr |= 1u << 13;
       }},
      {"number", [&f](const Entry& e) { f.number = e.Number<std::uint32_t>(); }},
  };
}

Keys SyncUserKeys(SyncUser& u) {
  return {
      {"alias", [&u](const Entry& e) { u.alias = e.value; }},
      {"name", [&u](const Entry& e) { u.name = e.value; }},
      {"birth", [&u](const Entry& e) { u.birth = e.value; }},
      {"gender", [&u](const Entry& e) { u.gender = e.Char(); }},
      {"ansi", [&u](const Entry& e) { u.misc = e.Flag() ? (u.misc | 0x2) : (u.misc & ~0x2u); }},
      {"newScanTime", [&u](const Entry& e) { u.newScanTime = e.value; }},
      {"lastOn", [&u](const Entry& e) { u.lastOn = e.value; }},
      {"firstOn", [&u](const Entry& e) { u.firstOn = e.value; }},
      {"logons", [&u](const Entry& e) { u.logons = e.Number<int>(); }},
      {"level", [&u](const Entry& e) { u.level = e.Number<int>(); }},
      {"flags1", [&u](const Entry& e) { u.flags1 = e.value; }},
      {"exempt", [&u](const Entry& e) { u.exempt = e.value; }},
      {"rest", [&u](const Entry& e) { u.rest = e.value; }},
  };
}

Keys ListAreaKeys(ListArea& a) {
  return {
      {"folder", [&a](const Entry& e) { a.folder = e.value; }},
      {"listName", [&a](const Entry& e) { a.listName = e.value; }},
      {"line", [&a](const Entry& e) { a.list += WithControls(e.value) + "\r\n"; }},
      {"onDisk",
       [&a](const Entry& e) {
         const std::size_t blank = e.value.find(' ');
         if (blank == std::string::npos) e.Fail("expected NAME SIZE");
         Entry size{e.line, e.key, e.value.substr(blank + 1)};
         a.files.push_back({e.value.substr(0, blank), size.Number<std::uint32_t>()});
       }},
  };
}

Keys SystemKeys(FixtureSet& set) {
  BbsFixture& b = set.bbs;
  return {
      {"board",
       [&set](const Entry& e) {
         if (e.value == "renegade") {
           set.board = FixtureBoard::kRenegade;
         } else if (e.value == "synchronet") {
           set.board = FixtureBoard::kSynchronet;
         } else if (e.value == "filesbbs") {
           set.board = FixtureBoard::kFilesBbs;
         } else {
           e.Fail("expected renegade, synchronet or filesbbs");
         }
       }},
      {"dataDirectory", [&b](const Entry& e) { b.dataDirectory = e.value; }},
      {"acsVSl", [&b](const Entry& e) { b.acsVSl = e.Number<std::uint8_t>(); }},
      {"acsVDsl", [&b](const Entry& e) { b.acsVDsl = e.Number<std::uint8_t>(); }},
      {"writeExtended", [&b](const Entry& e) { b.writeExtended = e.Flag(); }},
  };
}

Keys UserKeys(FixtureUser& u) {
  return {
      {"userName", [&u](const Entry& e) { u.userName = e.value; }},
      {"secondName", [&u](const Entry& e) { u.secondName = e.value; }},
      {"birthDate", [&u](const Entry& e) { u.birthDate = e.value; }},
      {"firstOnDate", [&u](const Entry& e) { u.firstOnDate = e.value; }},
      {"lastOnDate", [&u](const Entry& e) { u.lastOnDate = e.value; }},
      {"location", [&u](const Entry& e) { u.location = e.value; }},
      {"ansi", [&u](const Entry& e) { u.SetAnsi(e.Flag()); }},
      {"flags", [&u](const Entry& e) { e.BytesInto(u.flags); }},
      {"flags2", [&u](const Entry& e) { e.BytesInto(u.flags2); }},
      {"letterFlags",
       [&u](const Entry& e) {
         for (char c : e.value) {
           if (c < 'A' || c > 'Z') e.Fail("flags are the letters A to Z");
           u.SetLetterFlag(c);
         }
       }},
      {"acsG", [&u](const Entry& e) { u.acsG = e.Char(); }},
      {"minutesOnline", [&u](const Entry& e) { u.minutesOnline = e.Number<std::int32_t>(); }},
      {"kUploaded", [&u](const Entry& e) { u.kUploaded = e.Number<std::int32_t>(); }},
      {"kDownloaded", [&u](const Entry& e) { u.kDownloaded = e.Number<std::int32_t>(); }},
      {"acsT", [&u](const Entry& e) { u.acsT = e.Number<std::int16_t>(); }},
      {"uploads", [&u](const Entry& e) { u.uploads = e.Number<std::uint16_t>(); }},
      {"downloads", [&u](const Entry& e) { u.downloads = e.Number<std::uint16_t>(); }},
      {"calls", [&u](const Entry& e) { u.calls = e.Number<std::uint16_t>(); }},
      {"acsK", [&u](const Entry& e) { u.acsK = e.Number<std::uint8_t>(); }},
      {"acsL", [&u](const Entry& e) { u.acsL = e.Number<std::uint8_t>(); }},
      {"sl", [&u](const Entry& e) { u.sl = e.Number<std::uint8_t>(); }},
      {"dsl", [&u](const Entry& e) { u.dsl = e.Number<std::uint8_t>(); }},
      {"conference", [&u](const Entry& e) { u.conference = e.Char(); }},
      {"credits", [&u](const Entry& e) { u.credits = e.Number<std::int32_t>(); }},
      {"debits", [&u](const Entry& e) { u.debits = e.Number<std::int32_t>(); }},
      {"acsX", [&u](const Entry& e) { u.acsX = e.Number<std::int32_t>(); }},
      {"fill", [&u](const Entry& e) { u.fillUnused = e.Number<std::uint8_t>(); }},
  };
}

Keys AreaKeys(FixtureArea& a) {
  return {
      {"name", [&a](const Entry& e) { a.name = e.value; }},
      {"fileName", [&a](const Entry& e) { a.fileName = e.value; }},
      {"acs", [&a](const Entry& e) { a.acs = e.value; }},
      {"acs2", [&a](const Entry& e) { a.acs2 = e.value; }},
      {"dirFile",
       [&a](const Entry& e) {
         if (!e.Flag())
           a.files.reset();
         else if (!a.files)
           a.files.emplace();
       }},
      {"scanFlags", [&a](const Entry& e) { a.scanFlags = e.Bytes(); }},
      {"fill", [&a](const Entry& e) { a.fillUnused = e.Number<std::uint8_t>(); }},
  };
}

Keys FileKeys(FixtureFile& f) {
  return {
      {"fileName", [&f](const Entry& e) { f.fileName = e.value; }},
      {"description", [&f](const Entry& e) { f.description = e.value; }},
      {"cts", [&f](const Entry& e) { f.cts = e.Number<std::int16_t>(); }},
      {"blocks", [&f](const Entry& e) { f.blocks = e.Number<std::uint16_t>(); }},
      {"dateNumber", [&f](const Entry& e) { f.dateNumber = e.Number<std::uint16_t>(); }},
      {"date",
       [&f](const Entry& e) {
         if (e.value.size() != 8 || e.value[2] != '/' || e.value[5] != '/')
           e.Fail("expected MM/DD/YY");
         f.dateNumber = static_cast<std::uint16_t>(DateToDayNumber(e.value));
       }},
      {"extendedIndex", [&f](const Entry& e) { f.extendedIndex = e.Number<std::int32_t>(); }},
      {"status", [&f](const Entry& e) { f.status = e.Number<std::uint8_t>(); }},
      {"fill", [&f](const Entry& e) { f.fillUnused = e.Number<std::uint8_t>(); }},
  };
}

Keys ExtendedKeys(FixtureExtended& x) {
  Keys keys;
  for (int i = 0; i < 4; ++i) {
    keys["line" + std::to_string(i + 1)] = [&x, i](const Entry& e) { x.lines[i] = e.value; };
  }
  return keys;
}

Keys DropKeys(DropFile& d) {
  return {
      {"portLine", [&d](const Entry& e) { d.portLine = e.value; }},
      {"rateLine", [&d](const Entry& e) { d.rateLine = e.value; }},
      {"firstName", [&d](const Entry& e) { d.firstName = e.value; }},
      {"lastName", [&d](const Entry& e) { d.lastName = e.value; }},
      {"handle", [&d](const Entry& e) { d.handle = e.value; }},
      // Repeatable: its first use replaces the default node 1, later uses add nodes.
      {"node",
       [&d, started = std::make_shared<bool>(false)](const Entry& e) {
         if (!*started) d.nodes.clear();
         *started = true;
         d.nodes.push_back(e.Number<std::uint16_t>());
       }},
  };
}

// A repeatable key: its first use in a section replaces the defaults, later uses append.
Setter ListKey(std::vector<std::string>& list, std::shared_ptr<bool> started) {
  return [&list, started](const Entry& e) {
    if (!*started) list.clear();
    *started = true;
    list.push_back(e.value);
  };
}

Keys ConfigKeys(DoorCfg& c) {
  return {
      {"bbsPath", [&c](const Entry& e) { c.bbsPath = e.value; }},
      {"listingPath", [&c](const Entry& e) { c.listingPath = e.value; }},
      {"headerPath", [&c](const Entry& e) { c.headerPath = e.value; }},
      {"footerPath", [&c](const Entry& e) { c.footerPath = e.value; }},
      {"dropFilePath", [&c](const Entry& e) { c.dropFilePath = e.value; }},
      {"archiveBase", [&c](const Entry& e) { c.archiveBase = e.value; }},
      {"reserved", [&c](const Entry& e) { c.reserved = e.value; }},
      {"archiver", ListKey(c.archivers, std::make_shared<bool>(false))},
      {"protocol", ListKey(c.protocols, std::make_shared<bool>(false))},
      {"colors", [&c](const Entry& e) { c.colors = e.value; }},
      {"autoQuit", [&c](const Entry& e) { c.autoQuit = e.value; }},
      {"excluded", ListKey(c.excluded, std::make_shared<bool>(false))},
  };
}

Keys SysOpKeys(SysOpCfg& c) {
  return {
      {"bbsPath", [&c](const Entry& e) { c.bbsPath = e.value; }},
      {"listingPath", [&c](const Entry& e) { c.listingPath = e.value; }},
      {"headerPath", [&c](const Entry& e) { c.headerPath = e.value; }},
      {"footerPath", [&c](const Entry& e) { c.footerPath = e.value; }},
      {"archiveBase", [&c](const Entry& e) { c.archiveBase = e.value; }},
      {"archiver", [&c](const Entry& e) { c.archiverLine = e.value; }},
      {"excluded", ListKey(c.excluded, std::make_shared<bool>(false))},
  };
}

std::string UnquotedValue(std::string_view raw) {
  raw = Trim(raw);
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    raw.remove_prefix(1);
    raw.remove_suffix(1);
  }
  return std::string(raw);
}

}  // namespace

FixtureSet ParseFixtureText(std::string_view text) {
  FixtureSet set;
  Keys keys;  // those of the section being read
  bool inSection = false;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') throw FixtureTextError(lineNumber, "a section ends with ]");
      std::string section(Trim(line.substr(1, line.size() - 2)));
      if (section == "system") {
        keys = SystemKeys(set);
      } else if (section == "user") {
        set.bbs.users.emplace_back();
        keys = UserKeys(set.bbs.users.back());
      } else if (section == "area") {
        set.bbs.areas.emplace_back();
        keys = AreaKeys(set.bbs.areas.back());
      } else if (section == "file") {
        if (set.bbs.areas.empty())
          throw FixtureTextError(lineNumber, "a [file] belongs to an [area] above it");
        FixtureArea& area = set.bbs.areas.back();
        if (!area.files) area.files.emplace();
        area.files->emplace_back();
        keys = FileKeys(area.files->back());
      } else if (section == "extended") {
        set.bbs.extended.emplace_back();
        keys = ExtendedKeys(set.bbs.extended.back());
      } else if (section == "synclib") {
        set.sync.libs.emplace_back();
        keys = SyncLibKeys(set.sync.libs.back());
      } else if (section == "syncdir") {
        set.sync.dirs.emplace_back();
        keys = SyncDirKeys(set.sync.dirs.back());
      } else if (section == "syncfile") {
        if (set.sync.dirs.empty() || !set.sync.dirs.back().files)
          throw FixtureTextError(lineNumber, "a [syncfile] belongs to a [syncdir] above it");
        set.sync.dirs.back().files->emplace_back();
        keys = SyncFileKeys(set.sync.dirs.back().files->back());
      } else if (section == "syncuser") {
        set.sync.users.emplace_back();
        keys = SyncUserKeys(set.sync.users.back());
      } else if (section == "listarea") {
        set.lists.emplace_back();
        keys = ListAreaKeys(set.lists.back());
      } else if (section == "drop") {
        keys = DropKeys(set.drop);
      } else if (section == "config") {
        keys = ConfigKeys(set.config);
      } else if (section == "sysop") {
        if (!set.sysopConfig) set.sysopConfig.emplace();
        keys = SysOpKeys(*set.sysopConfig);
      } else {
        throw FixtureTextError(lineNumber, "unknown section [" + section + "]");
      }
      inSection = true;
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      throw FixtureTextError(lineNumber, "expected key = value");
    if (!inSection) throw FixtureTextError(lineNumber, "a key before any [section]");
    Entry entry{lineNumber, std::string(Trim(line.substr(0, equals))),
                UnquotedValue(line.substr(equals + 1))};
    auto it = keys.find(entry.key);
    if (it == keys.end()) throw FixtureTextError(lineNumber, "unknown key " + entry.key);
    it->second(entry);
  }
  return set;
}

std::string HostPathUnder(const std::string& root, std::string_view dosPath) {
  std::string path(dosPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string result = root;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    result += "/";
    result.push_back(static_cast<char>(path[0] & ~0x20));
    path.erase(0, 2);
  } else if (!path.empty() && path[0] == '/') {
    // A rooted path without a drive is where the door finds it: from the host's root.
    result.clear();
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") throw std::runtime_error("a path with \"..\" is not written: " + path);
    if (!part.empty() && part != ".") result += "/" + part;
    start = slash + 1;
  }
  return result.empty() ? "/" : result;
}

std::string DrivesUsed(const FixtureSet& set) {
  std::string drives;
  auto note = [&drives](std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
      char letter = static_cast<char>(path[0] & ~0x20);
      if (letter >= 'A' && letter <= 'Z' && drives.find(letter) == std::string::npos)
        drives.push_back(letter);
    }
  };
  note(set.bbs.dataDirectory);
  const DoorCfg& c = set.config;
  for (const std::string& p :
       {c.bbsPath, c.listingPath, c.headerPath, c.footerPath, c.dropFilePath, c.archiveBase}) {
    note(p);
  }
  if (set.sysopConfig) {
    const SysOpCfg& s = *set.sysopConfig;
    for (const std::string& p :
         {s.bbsPath, s.listingPath, s.headerPath, s.footerPath, s.archiveBase}) {
      note(p);
    }
  }
  return drives;
}

void WriteFixtureSet(const FixtureSet& set, const std::string& outDir) {
  namespace fs = std::filesystem;
  fs::create_directories(outDir);
  std::string dataDir = HostPathUnder(outDir, set.bbs.dataDirectory);
  std::vector<std::string> bbsDirs;
  if (set.writeDoorConfig || !set.sysopConfig) bbsDirs.push_back(set.config.bbsPath);
  // The SysOp's BBS as well, unless it is the one already written.
  if (set.sysopConfig &&
      std::find(bbsDirs.begin(), bbsDirs.end(), set.sysopConfig->bbsPath) == bbsDirs.end())
    bbsDirs.push_back(set.sysopConfig->bbsPath);
  for (const std::string& bbsPath : bbsDirs) {
    const std::string root = HostPathUnder(outDir, bbsPath);
    switch (set.board) {
      case FixtureBoard::kSynchronet:
        WriteSyncBoard(set.sync, root);
        break;
      case FixtureBoard::kFilesBbs:
        WriteListBoard(set.lists, root);
        break;
      case FixtureBoard::kRenegade:
        WriteBbs(set.bbs, root, dataDir);
        break;
    }
  }
  if (set.writeDoorConfig) WriteFileBytes(outDir + "/tovran.cfg", DoorCfgText(set.config));
  if (set.sysopConfig) {
    WriteFileBytes(outDir + "/tovranno.cfg", SysOpCfgText(*set.sysopConfig));
  }
  if (set.writeDropFile) {
    // With *N in its path, one drop file per node, each in its node's place.
    const bool perNode = WithNode(set.config.dropFilePath, 0) != set.config.dropFilePath;
    for (int node : perNode ? set.drop.nodes : std::vector<int>{set.drop.nodes.front()}) {
      std::string dropPath = HostPathUnder(outDir, WithNode(set.config.dropFilePath, node));
      fs::create_directories(fs::path(dropPath).parent_path());
      WriteDropFile(set.drop, dropPath, node);
    }
  }
}

}  // namespace tovran::testing
