// Encoding WWIV's records and writing a WWIV board.
#include "board/wwiv_fixture.h"

#include <filesystem>

#include "board/file_bytes.h"

namespace tovran::testing {
namespace {

void Put8(std::string& b, std::size_t at, std::uint8_t v) {
  b[at] = static_cast<char>(v);
}
// Stores the low byte first; Put32 builds on it, so 32-bit values are little-endian too.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  Put8(b, at, static_cast<std::uint8_t>(v & 0xFF));
  Put8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// A C text in a field of capacity bytes: cut to leave room for its NUL.
void PutText(std::string& b, std::size_t at, std::string_view text, std::size_t capacity) {
  // A 9-byte field holds "12/22/26" whole, while a ninth character would be dropped. The NUL is
  // not written here: it is the zero already in the buffer, so callers must start from a
  // zero-filled record.
  std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
  b.replace(at, n, text.substr(0, n));
}

// A JSON text literal: quotes, backslashes and control characters escaped.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Only the data directory comes from the fixture; it has to be the one WriteWwivBoard writes into,
// so both take board.dataDir.
std::string ConfigJson(const WwivFixture& board) {
  return "{\n  \"version\": 3,\n  \"config\": {\n    \"systemname\": \"Tovran Test BBS\",\n"
         "    \"sysopname\": \"The SysOp\",\n    \"datadir\": " +
         Quoted(board.dataDir) +
         ",\n    \"msgsdir\": \"msgs\",\n    \"gfilesdir\": \"gfiles\",\n"
         "    \"dloadsdir\": \"dloads\",\n    \"max_users\": 500\n  }\n}\n";
}

std::string DirsJson(const WwivFixture& board) {
  std::string out = "{\n  \"version\": 1,\n  \"dirs\": [";
  for (std::size_t i = 0; i < board.dirs.size(); ++i) {
    const auto& d = board.dirs[i];
    // The separator goes before each entry, which leaves no trailing comma, and no directories
    // give an empty array.
    out += i == 0 ? "\n" : ",\n";
    out += "    {\n      \"name\": " + Quoted(d.name) +
           ",\n      \"filename\": " + Quoted(d.fileName) + ",\n      \"path\": " + Quoted(d.path) +
           ",\n      \"acs\": " + Quoted(d.acs) +
           ",\n      \"maxfiles\": 500,\n      \"mask\": 0,\n      \"area_tags\": [],\n"
           "      \"conf\": []\n    }";
  }
  return out + "\n  ]\n}\n";
}

}  // namespace

// Fills one 144-byte record at fixed offsets; bytes not set here stay zero.
std::string EncodeWwivFileRecord(const WwivFixtureFile& f) {
  std::string b(144, '\0');
  PutText(b, 0, f.fileName, 13);
  PutText(b, 13, f.description, 59);
  PutText(b, 72, f.date, 9);
  PutText(b, 81, f.uploadedBy, 37);
  PutText(b, 118, f.actualDate, 9);
  Put16(b, 128, f.downloads);
  // Bit 0x0800 follows from the extended text, so the flag agrees with the entries WriteWwivBoard
  // puts in the .ext file. A mask of 0x0080 with extended text is stored as 0x0880.
  Put16(b, 134, static_cast<std::uint16_t>(f.mask | (f.extended.empty() ? 0 : 0x0800)));
  Put32(b, 136, f.uploadTime);
  Put32(b, 140, f.bytes);
  return b;
}

// The header has the size of a file record, so file i, counted from 1, starts at i * 144. The
// count sits where a file record has its byte size.
std::string EncodeWwivDirHeader(std::uint32_t count, std::uint32_t time) {
  std::string b(144, '\0');
  PutText(b, 0, "|MARKER|", 13);
  Put32(b, 136, time);
  Put32(b, 140, count);
  return b;
}

// A 13-byte name and a 2-byte length precede the text, which has no terminator; the length is what
// leads to the next entry.
std::string EncodeWwivExtended(const WwivFixtureFile& f) {
  std::string b(15, '\0');
  PutText(b, 0, f.fileName, 13);
  Put16(b, 13, static_cast<std::uint16_t>(f.extended.size()));
  return b + f.extended;
}

// Builds one 1024-byte record at fixed offsets, with the rest left zero.
std::string EncodeWwivUserRecord(const WwivFixtureUser& u) {
  std::string b(1024, '\0');
  PutText(b, 0, u.name, 31);
  PutText(b, 31, u.realName, 21);
  PutText(b, 174, u.lastOn, 9);
  Put8(b, 576, u.inactive);
  Put8(b, 584, u.sl);
  Put8(b, 585, u.dsl);
  Put8(b, 630, u.birthMonth);
  Put8(b, 631, u.birthDay);
  Put8(b, 632, u.birthYear);
  Put16(b, 706, u.ar);
  Put16(b, 708, u.dar);
  Put32(b, 796, u.lastOnTime);
  Put32(b, 800, u.sysstatus);
  Put32(b, 804, u.regnum);
  Put32(b, 820, u.lastFileScanTime);
  return b;
}

void WriteWwivBoard(const WwivFixture& board, const std::string& bbsDir) {
  namespace fs = std::filesystem;
  // A relative dataDir lands below bbsDir; with an absolute one, path joining would drop bbsDir.
  fs::path data = fs::path(bbsDir) / board.dataDir;
  fs::create_directories(data);
  WriteFileBytes((fs::path(bbsDir) / "config.json").string(), ConfigJson(board));
  WriteFileBytes((data / "dirs.json").string(), DirsJson(board));
  for (const auto& d : board.dirs) {
    fs::create_directories(fs::path(bbsDir) / d.path);
    // A directory without a list still gets its folder and its dirs.json entry, but no .dir file.
    // An empty list gets a .dir holding just the header.
    if (!d.files) continue;
    std::string dir =
        EncodeWwivDirHeader(static_cast<std::uint32_t>(d.files->size()), d.headerTime);
    std::string ext;
    for (const auto& f : *d.files) {
      dir += EncodeWwivFileRecord(f);
      if (!f.extended.empty()) ext += EncodeWwivExtended(f);
    }
    WriteFileBytes((data / (d.fileName + ".dir")).string(), dir);
    // The .ext file is written only when some file has extended text.
    if (!ext.empty()) WriteFileBytes((data / (d.fileName + ".ext")).string(), ext);
  }
  // A zeroed record takes place 0, so the first user is at offset 1024 and user n at n * 1024.
  std::string users(1024, '\0');
  for (const auto& u : board.users) users += EncodeWwivUserRecord(u);
  WriteFileBytes((data / "user.lst").string(), users);
}

// Builds the sample in memory without writing it. The upload sizes straddle 512 and 1536, half and
// one and a half kilobytes, where rounding to the nearest kilobyte changes.
WwivFixture SampleWwivBoard() {
  WwivFixture board;
  auto file = [](std::string name, std::string desc, std::uint32_t bytes, std::uint32_t when) {
    WwivFixtureFile f;
    f.fileName = std::move(name);
    f.description = std::move(desc);
    f.bytes = bytes;
    f.uploadTime = when;
    return f;
  };
  // 1797897600 is 12/22/26 00:00 UTC, 17:00 on 12/21 seven hours west.
  std::vector<WwivFixtureFile> uploads = {
      file("EDGE511 .ZIP",
           "\x03"
           "5Five\x03"
           "0 hundred and eleven bytes",
           511, 1797897599),
      file("EDGE512 .ZIP", "|#2Five|#0 hundred and twelve", 512, 1797897600),
      file("EDGE1535.ZIP", "|14Fifteen thirty-five", 1535, 1797922800),
      file("EDGE1536.ZIP", "Fifteen thirty-six, downloaded", 1536, 1797962399),
  };
  // The literals are split after \x03 because a hex escape takes in every hex digit that follows,
  // here the 3 or 0. The text mixes CR and CRLF line ends, trailing blanks and an empty last line.
  uploads[0].extended =
      "\x03"
      "3Second line\x03"
      "0 in cyan\rThird line\r\nFourth line  \r\r";
  // The largest count the 16-bit downloads field can hold.
  uploads[3].downloads = 65535;
  uploads[3].mask = 0x0080;  // offline
  // Names accented letters and a star as multi-byte UTF-8, so bytes and characters differ in
  // number.
  std::vector<WwivFixtureFile> utf8 = {
      file("CAFE    .TXT",
           "Caf\xC3\xA9 f\xC3\xBCr B\xC3\xBC"
           "cher \xE2\x98\x85",
           1048576, 1798016400),
  };
  board.dirs.push_back(
      {"\x03"
       "1Sysop\x03"
       "0 uploads",
       "SYSOP", "dloads/sysop/", "user.sl >= 255",
       std::vector<WwivFixtureFile>{file("SECRET  .TXT", "Notes", 100, 1797897600)}});
  board.dirs.push_back({"|#5New Uploads & Arrivals", "UPLOADS", "dloads/uploads/", "", uploads});
  board.dirs.push_back({"Text in UTF-8", "UTF8", "dloads/utf8/", "user.sl >= 20", utf8});
  // This entry and the next differ on purpose: an empty list yields a .dir with a count of 0,
  // std::nullopt yields none.
  board.dirs.push_back(
      {"Nothing Here Yet", "EMPTY", "dloads/empty/", "", std::vector<WwivFixtureFile>{}});
  board.dirs.push_back({"Made but never used", "NEVER", "dloads/never/", "", std::nullopt});

  WwivFixtureUser sysop;
  sysop.name = "THE SYSOP";
  sysop.sl = 255;
  sysop.dsl = 255;
  WwivFixtureUser caller;
  caller.name = "NEW CALLER";
  caller.realName = "Nina Caller";
  // Below both the 20 and the 255 that the directories' acs texts ask for, while the sysop's 255
  // meets both.
  caller.sl = 10;
  caller.lastOnTime = 1797910200;
  caller.lastFileScanTime = 1797897600;
  // Years count from 1900. February 29 is a real date here because 2000 was a leap year.
  caller.birthYear = 100;  // 2000
  caller.birthMonth = 2;
  caller.birthDay = 29;
  // The order sets the record numbers: the sysop is 1 and the caller 2.
  board.users = {sysop, caller};
  return board;
}

}  // namespace tovran::testing
