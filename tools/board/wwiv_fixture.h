// The WWIV board writer: config.json and dirs.json as text, each directory's .dir and .ext
// and the user file (user.lst) encoded at the offsets of WWIV's own record layouts
// (uploadsrec, ext_desc_type, userrec), little-endian, unused bytes zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovran::testing {

struct WwivFixtureFile {
  std::string fileName;  // aligned as WWIV stores it: "NAME    .EXT"
  std::string description;
  std::string date = "12/22/26";  // MM/DD/YY
  std::string uploadedBy = "THE SYSOP #1";
  std::string actualDate = "12/01/26";
  std::uint16_t downloads = 0;
  std::uint16_t mask = 0;
  std::uint32_t uploadTime = 0;  // seconds since 1970 UTC
  std::uint32_t bytes = 0;
  // The .ext entry's text (lines ending in CR); empty writes none. The record's mask gets
  // the extended-description bit when there is one.
  std::string extended;
};

struct WwivFixtureDir {
  std::string name;
  std::string fileName;  // the .dir/.ext base name in the data folder
  std::string path = "dloads/";
  std::string acs;
  // The .dir file's records after the header; nullopt leaves the .dir out.
  std::optional<std::vector<WwivFixtureFile>> files = std::vector<WwivFixtureFile>{};
  std::uint32_t headerTime = 0;
};

struct WwivFixtureUser {
  std::string name;  // upper case, as WWIV keeps it
  std::string realName;
  std::string lastOn = "12/20/26";
  std::uint8_t inactive = 0;
  std::uint8_t sl = 10, dsl = 10;
  std::uint8_t birthMonth = 1, birthDay = 1, birthYear = 80;  // year since 1900
  std::uint16_t ar = 0, dar = 0;
  std::uint32_t lastOnTime = 0;
  std::uint32_t sysstatus = 0x1 | 0x2;  // ANSI, colour
  std::uint32_t regnum = 0;
  std::uint32_t lastFileScanTime = 0;
};

struct WwivFixture {
  std::string dataDir = "data";
  std::vector<WwivFixtureDir> dirs;
  std::vector<WwivFixtureUser> users;  // user.lst from record 1 on
};

std::string EncodeWwivFileRecord(const WwivFixtureFile& file);
std::string EncodeWwivDirHeader(std::uint32_t count, std::uint32_t time);
std::string EncodeWwivExtended(const WwivFixtureFile& file);
std::string EncodeWwivUserRecord(const WwivFixtureUser& user);

// Writes bbsDir/config.json and, in its data folder, dirs.json, the .dir and .ext files and
// user.lst.
void WriteWwivBoard(const WwivFixture& board, const std::string& bbsDir);

// The small board of the tests: colour codes in names and descriptions, extended
// descriptions of several lines, an offline file, an empty directory, one with no .dir yet,
// one a low-level caller may not see, sizes at the kilobyte edges and dates at a scan date's.
WwivFixture SampleWwivBoard();

}  // namespace tovran::testing
