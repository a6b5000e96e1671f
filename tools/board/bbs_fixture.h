// The BBS fixture writer: makes renegade.dat, users.dat, FBASES.dat, the areas' .DIR and .SCN
// files, extended.dat, the drop file and the door's configuration files from a description.
// Records are encoded at the BBS's documented offsets, little-endian; unused bytes are zero
// unless a test fills them to prove they are not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovran::testing {

struct FixtureUser {
  std::string userName;
  std::string secondName;
  std::string birthDate = "01/01/70";
  std::string firstOnDate = "01/01/93";
  std::string lastOnDate = "06/01/94";
  std::string location;
  std::uint8_t flags[3] = {0, 0, 0};           // 370: member 12 or 15 = ANSI
  std::uint8_t flags2[2] = {0, 0};             // 373
  std::uint8_t letterFlags[4] = {0, 0, 0, 0};  // 375
  char acsG = 0;
  std::int32_t minutesOnline = 0, kUploaded = 0, kDownloaded = 0;
  std::int16_t acsT = 0;
  std::uint16_t uploads = 0, downloads = 0, calls = 0;
  std::uint8_t acsK = 0, acsL = 0, sl = 10, dsl = 10;
  char conference = 'A';
  std::int32_t credits = 0, debits = 0, acsX = 0;
  std::uint8_t fillUnused = 0;  // byte value for the bytes the door does not read

  void SetAnsi(bool on) {
    if (on)
      flags[1] |= 0x80;
    else
      flags[1] &= static_cast<std::uint8_t>(~0x90);
  }
  void SetLetterFlag(char letter) {
    int c = static_cast<unsigned char>(letter) - 64;
    letterFlags[c / 8] |= static_cast<std::uint8_t>(1 << (c % 8));
  }
};

struct FixtureFile {
  std::string fileName;  // no "." makes an empty slot
  std::string description;
  std::int16_t cts = 0;
  std::uint16_t blocks = 0;
  std::uint16_t dateNumber = 0;  // day number since 01/01/85
  std::int32_t extendedIndex = -1;
  std::uint8_t status = 0;  // bit 0 unvalid, 1 offline, 2 resume later
  std::uint8_t fillUnused = 0;
};

struct FixtureArea {
  std::string name;
  std::string fileName;
  std::string acs;
  std::string acs2;
  // The .DIR file's records; nullopt leaves the .DIR file out.
  std::optional<std::vector<FixtureFile>> files = std::vector<FixtureFile>{};
  // The .SCN file's bytes (byte k for user record k + 1); nullopt leaves it out.
  std::optional<std::string> scanFlags;
  std::uint8_t fillUnused = 0;
};

struct FixtureExtended {
  std::string lines[4];
};

struct BbsFixture {
  // renegade.dat
  std::string dataDirectory;  // ends with the separator, e.g. "DATA\"
  std::uint8_t acsVSl = 0, acsVDsl = 0;
  // users.dat, from record 1 on (record 0 is written as a SysOp placeholder)
  FixtureUser record0{"SYSOP RECORD ZERO"};
  std::vector<FixtureUser> users;
  std::vector<FixtureArea> areas;
  std::vector<FixtureExtended> extended;  // nullopt-like: empty writes no extended.dat
  bool writeExtended = true;
};

// Raw record encoders.
std::string EncodeSystemRecord(const BbsFixture& bbs);
std::string EncodeUserRecord(const FixtureUser& user);
std::string EncodeFileBaseRecord(const FixtureArea& area);
std::string EncodeFileRecord(const FixtureFile& file);
std::string EncodeExtendedRecord(const FixtureExtended& ext);
// A counted string of capacity n: length byte and n character bytes (zero-filled).
std::string EncodeCounted(std::string_view text, std::size_t capacity);

// Writes the BBS: bbsDir/renegade.dat, and below hostDataDir the data files. hostDataDir is
// the host directory that dataDirectory names.
void WriteBbs(const BbsFixture& bbs, const std::string& bbsDir, const std::string& hostDataDir);

// A drop file, in the layout its file name says: DOOR32.SYS, DOOR.SYS, else DORINFOn.DEF
// (line 4 the port line, e.g. "COM1", line 5 the rate, lines 7 and 8 the name). DOOR32.SYS
// has no port: COM0 makes it a local call, any other port a remote one whose line is the
// handle; DOOR32.SYS and DOOR.SYS also carry the node.
struct DropFile {
  std::string portLine = "COM0";
  std::string rateLine = "2400";
  std::string firstName;
  std::string lastName;
  std::string handle = "0";
  // The caller's time left, on the lines of the file's layout: DOOR32.SYS line 9 (empty:
  // "60"), DOOR.SYS lines 18 (seconds) and 19, DORINFOn.DEF line 12 (empty: the file ends at
  // line 8).
  std::string minutesLeft;
  std::string secondsLeft;
  // The nodes whose drop files are written when the drop file's path holds *N.
  std::vector<int> nodes = {1};
};
void WriteDropFile(const DropFile& drop, const std::string& hostPath, int node = 1);

// A path with every *N (either case) replaced by the node number.
std::string WithNode(std::string_view path, int node);

// tovran.cfg from its parts; every line ends with CR LF.
struct ArchiverLine {
  std::string line;
};  // "Z,ZIP,zip -q"
struct DoorCfg {
  std::string bbsPath;
  std::string listingPath = "NEWFILES.TXT";
  std::string headerPath;
  std::string footerPath;
  std::string dropFilePath = "DORINFO1.DEF";
  std::string archiveBase = "NEWFILES";
  std::string reserved = "0,0";
  std::vector<std::string> archivers{"Z,ZIP,zip -q"};
  std::vector<std::string> protocols{"Z,Zmodem,sz %F"};
  std::string colors = "14,7,15,3,11,14,10,7,15";
  std::string autoQuit;
  std::vector<std::string> excluded;
};
std::string DoorCfgText(const DoorCfg& cfg);

// tovranno.cfg from its parts.
struct SysOpCfg {
  std::string bbsPath;
  std::string listingPath = "NEWFILES.TXT";
  std::string headerPath;
  std::string footerPath;
  std::string archiveBase;   // empty: no compression
  std::string archiverLine;  // "ZIP,zip -q"
  std::vector<std::string> excluded;
};
std::string SysOpCfgText(const SysOpCfg& cfg);

// Lines joined with CR LF after each.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace tovran::testing
