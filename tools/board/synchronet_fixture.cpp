// Synchronet's files encoded from the layouts of smbdefs.h, file.ini and user.tab.
#include "board/synchronet_fixture.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "board/file_bytes.h"

namespace tovran::testing {
namespace {

// Writes the low bytes of v at offset at, lowest first: 0x310 over 2 bytes becomes 10 03. It
// overwrites in place and never grows b, so b must already reach at + bytes.
void Le(std::string& b, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Appends one variable field: type, data length, then the data without a terminator. A
// five-character name of type 0x60 gives 60 00 05 00 and the five characters.
void HeaderField(std::string& b, std::uint16_t type, const std::string& data) {
  std::string f(4, '\0');
  Le(f, 0, type, 2);
  Le(f, 2, data.size(), 2);
  b += f + data;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F may be as plain char.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Rounds up to whole 256-byte blocks with NULs: 1 and 256 give 256, 257 gives 512, and empty stays
// empty.
std::string PaddedToBlock(std::string b) {
  b.resize((b.size() + 255) / 256 * 256, '\0');
  return b;
}

// The text body: translation code 0 (none), then the text and its NUL.
std::string TextBody(const std::string& text) {
  return std::string(2, '\0') + text + std::string(1, '\0');
}

}  // namespace

std::string SyncIndexRecord(const SyncFile& f, std::uint32_t number, std::uint32_t headerOffset) {
  std::string b(128, '\0');
  // The 64-bit size is split: the low 32 bits here, the next 16 after them. 0x100000005 is stored
  // as 5, then 1.
  Le(b, 0, f.size & 0xFFFFFFFFu, 4);
  Le(b, 4, f.size >> 32, 2);
  Le(b, 6, f.attr | 0x8000u, 2);
  Le(b, 8, headerOffset, 4);
  Le(b, 12, number, 4);
  Le(b, 16, f.imported, 4);
  // The length replaced equals the length inserted, so the record stays 128 bytes. A longer name
  // is cut to 64 characters, and a shorter one keeps its NUL padding.
  b.replace(20, f.name.size() < 64 ? f.name.size() : 64, f.name.substr(0, 64));
  return b;
}

std::string SyncFileHeader(const SyncFile& f, std::uint32_t number, std::uint32_t dataOffset) {
  std::string b(70, '\0');
  b.replace(0, 4, "SHD\x1A");
  Le(b, 0x04, 4, 2);  // SMB_MSG_TYPE_FILE
  Le(b, 0x06, 0x310, 2);
  Le(b, 0x0A, f.attr | 0x8000u, 2);
  Le(b, 0x0C, f.auxattr, 4);
  Le(b, 0x1A, f.imported, 4);
  Le(b, 0x20, number, 4);
  Le(b, 0x38, f.timesDownloaded, 4);
  Le(b, 0x40, dataOffset, 4);
  // The data field must follow the 70 fixed bytes directly, before any header field, so it is
  // appended first. Its count at 0x44 stays 0 without extended text.
  if (!f.extended.empty()) {
    Le(b, 0x44, 1, 2);
    std::string d(10, '\0');
    Le(d, 0, 0x00, 2);  // TEXT_BODY
    Le(d, 2, 0, 4);
    // The length covers the two code bytes and the NUL but not the block padding: "abc" counts as
    // 6.
    Le(d, 6, TextBody(f.extended).size(), 4);
    b += d;
  }
  HeaderField(b, 0x60, f.name);
  if (!f.uploader.empty()) HeaderField(b, 0x00, f.uploader);
  HeaderField(b, 0x61, f.description);
  // Set last, because the length is known only once the fields are appended. It excludes the
  // padding that SyncDirectoryBytes adds afterwards.
  Le(b, 0x08, b.size(), 2);
  return b;
}

std::string SyncUserRecord(const SyncUser& u, int number) {
  // Columns not set below stay empty but still get their tab, so later columns keep their
  // positions.
  std::vector<std::string> fields(62);
  fields[0] = std::to_string(number);
  fields[1] = u.alias;
  fields[2] = u.name;
  fields[12] = u.birth;
  fields[13] = std::string(1, u.gender);
  char misc[16];
  std::snprintf(misc, sizeof misc, "%x", u.misc);
  fields[16] = misc;
  fields[29] = u.newScanTime;
  fields[30] = u.lastOn;
  fields[31] = u.firstOn;
  fields[32] = std::to_string(u.logons);
  fields[49] = std::to_string(u.level);
  fields[50] = u.flags1;
  fields[51] = u.flags2;
  fields[52] = u.flags3;
  fields[53] = u.flags4;
  fields[54] = u.exempt;
  fields[55] = u.rest;
  std::string line;
  for (const std::string& f : fields) line += f + "\t";
  // Fills with tabs, or cuts, to 999 characters; with the newline each record is exactly 1000
  // bytes.
  line.resize(999, '\t');
  return line + "\n";
}

std::string SyncFileIni(const SyncBoard& board) {
  std::string ini = "min_dspace=1G\nsettings=4\n";
  for (const SyncLib& l : board.libs) {
    ini += "[lib:" + l.name + "]\n\tdescription=" + l.description + "\n\tars=" + l.ars +
           "\n\tparent_path=../data/dirs\n\tcode_prefix=" + l.codePrefix + "\n";
  }
  // A directory names its library by that library's name, so d.library has to match an l.name
  // written above.
  for (const SyncDir& d : board.dirs) {
    ini += "[dir:" + d.library + ":" + d.codeSuffix + "]\n\tdescription=" + d.description +
           "\n\tname=" + d.name + "\n\tars=" + d.ars + "\n\tpath=\n\tdata_dir=\n";
  }
  return ini;
}

SyncDirectoryFiles SyncDirectoryBytes(const std::vector<SyncFile>& files) {
  SyncDirectoryFiles out;
  std::string& shd = out.shd;
  shd.assign(32, '\0');
  shd.replace(0, 4, "SMB\x1A");
  Le(shd, 4, 0x310, 2);
  Le(shd, 6, 32, 2);
  Le(shd, 8, files.size(), 4);
  Le(shd, 12, files.size(), 4);
  Le(shd, 16, 32, 4);
  Le(shd, 30, 1u << 3, 2);  // SMB_FILE_DIRECTORY
  std::uint32_t n = 0;
  for (const SyncFile& f : files) {
    // n counts places even past explicit numbers: files numbered 0, 50, 0 become 1, 50, 3.
    std::uint32_t number = f.number != 0 ? f.number : ++n;
    if (f.number != 0) ++n;
    // Taken before the text is appended, so it is where this file's text starts.
    std::uint32_t dataOffset = static_cast<std::uint32_t>(out.sdt.size());
    if (!f.extended.empty()) out.sdt += PaddedToBlock(TextBody(f.extended));
    // The index entry must come before the header is appended, as shd.size() is then the header's
    // offset: 32 for the first, 288 for the second if the first fills one block.
    out.sid += SyncIndexRecord(f, number, static_cast<std::uint32_t>(shd.size()));
    shd += PaddedToBlock(SyncFileHeader(f, number, dataOffset));
  }
  return out;
}

void WriteSyncBoard(const SyncBoard& board, const std::string& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "/ctrl");
  fs::create_directories(root + "/data/dirs");
  fs::create_directories(root + "/data/user");
  WriteFileBytes(root + "/ctrl/main.ini",
                 board.dataKey.empty() ? "[dir]\n" : "[dir]\n\tdata=" + board.dataKey + "\n");
  WriteFileBytes(root + "/ctrl/file.ini", SyncFileIni(board));
  for (const SyncDir& d : board.dirs) {
    // An empty list is different: it still writes the three files, with only the 32-byte base
    // header in .shd.
    if (!d.files) continue;
    std::string prefix;
    for (const SyncLib& l : board.libs) {
      if (l.name == d.library) prefix = l.codePrefix;
    }
    // The file name is the library's prefix plus the directory's suffix, in lower case, though
    // file.ini keeps their case.
    std::string base = root + "/data/dirs/" + Lower(prefix + d.codeSuffix);
    const SyncDirectoryFiles bytes = SyncDirectoryBytes(*d.files);
    WriteFileBytes(base + ".sid", bytes.sid);
    WriteFileBytes(base + ".shd", bytes.shd);
    WriteFileBytes(base + ".sdt", bytes.sdt);
  }
  std::string users;
  for (std::size_t i = 0; i < board.users.size(); ++i)
    users += SyncUserRecord(board.users[i], static_cast<int>(i + 1));
  WriteFileBytes(root + "/data/user/user.tab", users);
}

}  // namespace tovran::testing
