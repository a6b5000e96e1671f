// A Synchronet 3.20 board written byte for byte from its documented layouts: ctrl/main.ini,
// ctrl/file.ini, and for each directory data/dirs/CODE.sid (128-byte index records),
// CODE.shd (the base header, then one header of 256-byte blocks a file) and CODE.sdt (the
// extended descriptions), and data/user/user.tab (1000-byte tab-separated records).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovran::testing {

struct SyncFile {
  std::string name;
  std::string description;  // the SUMMARY header field
  std::string extended;     // the text body in CODE.sdt; empty writes no data field
  std::string uploader;     // the SENDER header field
  std::uint64_t size = 0;
  std::uint32_t imported = 0;  // Unix seconds
  std::uint32_t timesDownloaded = 0;
  std::uint16_t attr = 0;     // MSG_FILE is always added
  std::uint32_t auxattr = 0;  // bit 13: header fields in UTF-8
  std::uint32_t number = 0;   // 0: its place in the index, from 1
};

struct SyncDir {
  std::string library;  // the library's name
  std::string codeSuffix;
  std::string name;
  std::string description;
  std::string ars;
  // The files; nullopt writes no CODE.sid/.shd/.sdt (a directory not yet used).
  std::optional<std::vector<SyncFile>> files = std::vector<SyncFile>{};
};

struct SyncLib {
  std::string name;
  std::string description;
  std::string codePrefix;
  std::string ars;
};

struct SyncUser {
  std::string alias;
  std::string name;
  std::string birth = "19700101";  // CCYYMMDD
  char gender = 'M';
  std::uint32_t misc = 0x2;                  // ANSI
  std::string newScanTime, lastOn, firstOn;  // CCYYMMDDThhmmssZ, "" for none
  int logons = 1;
  int level = 10;
  std::string flags1, flags2, flags3, flags4, exempt, rest;
};

struct SyncBoard {
  std::string dataKey = "../data/";  // main.ini [dir] data; empty leaves the key out
  std::vector<SyncLib> libs;
  std::vector<SyncDir> dirs;
  std::vector<SyncUser> users;
};

// The encoded parts, for tests of the readers.
std::string SyncIndexRecord(const SyncFile& f, std::uint32_t number, std::uint32_t headerOffset);
std::string SyncFileHeader(const SyncFile& f, std::uint32_t number, std::uint32_t dataOffset);
std::string SyncUserRecord(const SyncUser& u, int number);
std::string SyncFileIni(const SyncBoard& board);

// A directory's three files.
struct SyncDirectoryFiles {
  std::string sid, shd, sdt;
};
SyncDirectoryFiles SyncDirectoryBytes(const std::vector<SyncFile>& files);
// Writes the board below root: root/ctrl and root/data.
void WriteSyncBoard(const SyncBoard& board, const std::string& root);

}  // namespace tovran::testing
