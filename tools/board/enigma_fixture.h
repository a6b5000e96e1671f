// The ENiGMA½ board writer: db/file.sqlite3 and db/user.sqlite3 made with ENiGMA½'s own
// schema (its tables, indexes, full-text table and triggers, WAL mode as it opens them) and
// config/config.hjson written as text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovran::testing {

struct EnigmaFixtureFile {
  std::int64_t fileId = 0;  // 0: the next rowid
  std::string areaTag;
  std::string fileName;
  std::string desc;
  std::string descLong;
  std::string uploadTimestamp = "2026-12-22T12:00:00.000+00:00";
  // file_meta rows, name and value as ENiGMA½ writes them (numbers as text)
  std::vector<std::pair<std::string, std::string>> meta;
};

struct EnigmaFixtureUser {
  std::int64_t id = 0;
  std::string userName;
  std::map<std::string, std::string> properties;
  std::vector<std::string> groups;
};

struct EnigmaFixture {
  std::string configHjson;  // config/config.hjson, as written
  std::vector<EnigmaFixtureFile> files;
  std::vector<EnigmaFixtureUser> users;
};

// A file database written one file at a time, for boards too large to hold: the schema made
// on opening, every file in one transaction, committed and closed on Close (or destruction).
class EnigmaFileWriter {
 public:
  explicit EnigmaFileWriter(const std::string& path);
  ~EnigmaFileWriter();
  EnigmaFileWriter(const EnigmaFileWriter&) = delete;
  EnigmaFileWriter& operator=(const EnigmaFileWriter&) = delete;
  void Add(const EnigmaFixtureFile& file);
  void Close();

 private:
  struct Impl;
  Impl* impl_;
};

// Writes bbsDir/db/file.sqlite3, bbsDir/db/user.sqlite3 and bbsDir/config/config.hjson. The
// databases are closed again, so no -wal or -shm is left beside them.
void WriteEnigmaBoard(const EnigmaFixture& board, const std::string& bbsDir);

// The small board of the tests: areas with long names, colour codes, UTF-8, an empty area,
// one a new caller may not see, sizes at the kilobyte edges and dates at a scan date's edges.
EnigmaFixture SampleEnigmaBoard();

}  // namespace tovran::testing
