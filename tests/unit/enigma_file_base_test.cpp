// ENiGMA½'s databases read as a running BBS leaves them: committed WAL rows seen, an open
// transaction's not, a damaged or locked file a named error, nothing written beside them.
#include "boards/enigma/enigma_file_base.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "board/enigma_fixture.h"
#include "board/file_bytes.h"
#include "boards/enigma/enigma_time.h"
#include "boards/enigma/enigma_users.h"
#include "boards/enigma/hjson.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::TempDir;

// Only names are compared, which is enough to show a -wal, -shm or journal appearing or vanishing.
// Changes inside the database are caught separately by comparing its bytes.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Drains one area through a single EnigmaFile that each Next fills again, so push_back has to copy
// it. A damaged or locked database throws out of here as well as out of the EnigmaDatabase
// constructor, so tests that expect an error keep both inside their try.
std::vector<EnigmaFile> ReadArea(const EnigmaDatabase& db, const std::string& tag) {
  std::vector<EnigmaFile> files;
  EnigmaAreaFiles area(db, tag);
  EnigmaFile file;
  while (area.Next(file)) files.push_back(file);
  return files;
}

// A writer in a process of its own: it runs setup, reports, and holds its connection (and
// whatever transaction setup left open) until the test lets it go.
class WriterProcess {
 public:
  // Returns only after the child has run setup or failed at it, so the test can rely on the rows
  // and locks being in place once Started is true.
  WriterProcess(const std::string& path, const std::string& setup) {
    // The first pipe carries one byte, the child's report. The second never carries any: closing
    // its write end is the signal, seen by the child as end of file.
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);  // else the child's own copy keeps its wait from ever ending
      // The connection is opened after the fork because an SQLite connection must not be carried
      // across one.
      sqlite3* db = nullptr;
      char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
                    ? 'y'
                    : 'n';
      (void)!write(ready[1], &ok, 1);
      // Blocks until the parent closes its end, keeping the connection and its locks alive
      // meanwhile.
      char c;
      (void)!read(release[0], &c, 1);
      // Leaves without running destructors or exit handlers, so the child neither removes the
      // test's temporary directory nor ends the test program a second time. The connection is not
      // closed either, and an open transaction is simply never committed.
      _exit(0);
    }
    // The parent must drop its own copy of the write end, or the read below would wait forever for
    // a child that died before reporting.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    // Stays 'n' when the read meets end of file, so a child that never reported counts as not
    // started.
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    started_ = ok == 'y';
  }
  ~WriterProcess() {
    // This has to come before waitpid: the child exits only once the pipe is closed, and waiting
    // first would hang both.
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Started() const { return started_; }

 private:
  pid_t pid_ = -1;
  // The write end of the release pipe, owned by this object; as long as it is open the child
  // stays.
  int release_ = -1;
  bool started_ = false;
};

// The members are initialised in the order they stand, so dir must come first for the paths built
// from it. The board is written last, in the constructor body, and dir is destroyed after the
// strings.
struct Board {
  TempDir dir;
  std::string db = dir / "db";
  std::string files = db + "/file.sqlite3";
  std::string users = db + "/user.sqlite3";
  Board() { testing::WriteEnigmaBoard(testing::SampleEnigmaBoard(), dir.path()); }
};

TEST(EnigmaFileBase, ReadsTheBoardsAreaInFileIdOrderWithItsMeta) {
  Board board;
  auto before = Listing(board.db);
  std::string bytes = testing::ReadFileBytes(board.files);
  EnigmaDatabase db(board.files, 1000);
  // With no writer running the database is opened immutable; the test with a live WAL below
  // expects readOnly instead.
  EXPECT_EQ(db.Mode(), EnigmaOpenMode::immutable);
  auto files = ReadArea(db, "uploads");
  ASSERT_EQ(files.size(), 4u);
  // The last file was uploaded an hour before the two ahead of it (1797894000 against 1797897600),
  // so sorting by time would break this order.
  struct Want {
    const char* name;
    std::uint64_t bytes, downloads;
    std::int64_t time;
  } want[] = {{"EDGE511.ZIP", 511, 0, 1797897599},
              {"EDGE512.ZIP", 512, 0, 1797897600},
              {"EDGE1535.ZIP", 1535, 0, 1797897600},
              {"EDGE1536.ZIP", 1536, 12, 1797894000}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(files[i].fileId, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(files[i].fileName, want[i].name);
    EXPECT_EQ(files[i].bytes, want[i].bytes) << want[i].name;
    EXPECT_EQ(files[i].downloads, want[i].downloads) << want[i].name;
    EXPECT_EQ(files[i].uploadTime, want[i].time) << want[i].name;
  }
  // Colour codes and mixed line ends come through as stored; turning them into something
  // displayable is not the reader's work.
  EXPECT_EQ(files[0].description, "|14Five|07 hundred and eleven bytes");
  EXPECT_EQ(files[0].longDescription,
            "|11Second line|07 in cyan\nThird line\r\nFourth line, the last one");
  auto retro = ReadArea(db, "retro_games_and_demos");
  ASSERT_EQ(retro.size(), 1u);
  EXPECT_EQ(retro[0].fileName, "second-reality-final-1993.zip");
  EXPECT_EQ(retro[0].description,
            "Caf\xC3\xA9 f\xC3\xBCr B\xC3\xBC"
            "cher \xE2\x98\x85");
  EXPECT_EQ(retro[0].bytes, 1048576u);
  // An area without files and a tag the database has never seen look alike: an empty list and no
  // error.
  EXPECT_TRUE(ReadArea(db, "empty_area").empty());
  EXPECT_TRUE(ReadArea(db, "no_such_area").empty());
  EXPECT_EQ(Listing(board.db), before);
  EXPECT_EQ(testing::ReadFileBytes(board.files), bytes);
}

// Areas whose files interleave: the meta rows of one area's files lie between the other's,
// a few (stepped over) and many (sought past); a name with several values, a file without
// meta rows and one with only some of them.
TEST(EnigmaFileBase, MetaRowsFollowTheirFilesAcrossAnotherAreasRows) {
  TempDir dir;
  const std::string path = dir / "file.sqlite3";
  {
    testing::EnigmaFileWriter writer(path);
    auto add = [&](std::int64_t id, const char* area,
                   std::vector<std::pair<std::string, std::string>> meta) {
      testing::EnigmaFixtureFile file;
      file.fileId = id;
      file.areaTag = area;
      file.fileName = "F" + std::to_string(id) + ".ZIP";
      file.meta = std::move(meta);
      writer.Add(file);
    };
    // The values are text, so "10" sorts before "9" and the size read is 10. The a_first row sorts
    // ahead of byte_size and has to be passed over.
    add(10, "a", {{"a_first", "1"}, {"byte_size", "9"}, {"byte_size", "10"}, {"dl_count", "3"}});
    // 140 files with two meta rows each put 280 foreign rows between file 10 and file 160.
    for (std::int64_t id = 11; id <= 150; ++id)
      add(id, "b", {{"byte_size", std::to_string(id * 100)}, {"dl_count", std::to_string(id)}});
    // No meta rows at all must give zeros, not the numbers left in the reused EnigmaFile by file
    // 10.
    add(160, "a", {});
    add(200, "a", {{"dl_count", "5"}, {"upload_by_username", "SysOp"}});
    // A size stored as "1536.0" still reads as 1536, while the negative size and the word in file
    // 300 both read as 0.
    add(201, "a", {{"byte_size", "1536.0"}, {"dl_count", "2"}});
    add(300, "a", {{"byte_size", "-4"}, {"dl_count", "many"}});
    // The writer is closed before the reader opens the same path, so the reader meets a finished
    // database.
    writer.Close();
  }
  EnigmaDatabase db(path, 1000);
  // Built without a tag, so Start has to choose an area before Next can deliver anything.
  EnigmaAreaFiles area(db);
  EXPECT_EQ(area.Count("a"), 5);
  EXPECT_EQ(area.Count("b"), 140);
  struct Want {
    std::int64_t id;
    std::uint64_t bytes, downloads;
  } want[] = {{10, 10, 3}, {160, 0, 0}, {200, 0, 5}, {201, 1536, 2}, {300, 0, 0}};
  // Twice through, the second time after the other area: the statements serve each in turn.
  for (int pass = 0; pass < 2; ++pass) {
    area.Start("a");
    EnigmaFile file;
    for (const Want& w : want) {
      ASSERT_TRUE(area.Next(file)) << w.id;
      EXPECT_EQ(file.fileId, w.id);
      // Of several values, the first as the index keeps them: "10" before "9".
      EXPECT_EQ(file.bytes, w.bytes) << w.id;
      EXPECT_EQ(file.downloads, w.downloads) << w.id;
    }
    EXPECT_FALSE(area.Next(file));
    // Start switches area on the same object without a Stop in between.
    area.Start("b");
    std::int64_t id = 11;
    for (; area.Next(file); ++id) {
      ASSERT_EQ(file.fileId, id);
      ASSERT_EQ(file.bytes, static_cast<std::uint64_t>(id * 100)) << id;
      ASSERT_EQ(file.downloads, static_cast<std::uint64_t>(id)) << id;
    }
    // Ids 11 to 150 leave the counter at 151; without this check a loop that ended early would
    // pass unnoticed.
    EXPECT_EQ(id, 151);
    area.Stop();
    EXPECT_FALSE(area.Next(file));
  }
}

TEST(EnigmaFileBase, TheBoardsConfigurationReadsBack) {
  Board board;
  HjsonValue config = ParseHjson(testing::ReadFileBytes(board.dir / "config/config.hjson"));
  // Find gives a null pointer for a missing key, so the first step is checked before the second is
  // taken through it.
  const HjsonValue* areas =
      config.Find("fileBase") ? config.Find("fileBase")->Find("areas") : nullptr;
  ASSERT_TRUE(areas != nullptr && areas->IsObject());
  std::vector<std::string> tags;
  for (const auto& [tag, area] : areas->members) tags.push_back(tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"uploads", "retro_games_and_demos", "empty_area",
                                            "sysop_only"}));
  EXPECT_EQ(areas->Find("uploads")->Find("name")->text, "|10Uploads|07 & New Arrivals");
  EXPECT_EQ(areas->Find("uploads")->Find("acs")->Find("read")->text, "GM[users]");
  EXPECT_EQ(areas->Find("sysop_only")->Find("acs")->Find("read")->text, "GM[sysops]");
  EXPECT_EQ(areas->Find("retro_games_and_demos")->Find("name")->text, "R\xC3\xA9tro Games & Demos");
}

TEST(EnigmaFileBase, SeesARunningWritersCommittedRowsButNotItsOpenTransaction) {
  Board board;
  // With automatic checkpoints off the committed row stays in the -wal, so a reader that looked at
  // the main file alone would find empty_area empty. The second row is written inside a
  // transaction that remains open while the child waits.
  WriterProcess writer(board.files,
                       "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                       "INSERT INTO file (file_id, area_tag, file_sha256, file_name, storage_tag,"
                       " upload_timestamp) VALUES (7, 'empty_area', 'x', 'COMMITTD.ZIP', 'u',"
                       " '2026-12-24T00:00:00.000+00:00');"
                       "BEGIN; INSERT INTO file (file_id, area_tag, file_sha256, file_name,"
                       " storage_tag, upload_timestamp) VALUES (8, 'empty_area', 'x',"
                       " 'PENDING.ZIP', 'u', '2026-12-24T00:00:00.000+00:00');");
  ASSERT_TRUE(writer.Started());
  auto before = Listing(board.db);
  ASSERT_TRUE(before.count("file.sqlite3-wal") && before.count("file.sqlite3-shm"));
  // Taken after the writer has switched to WAL, since that switch itself changes the main file.
  std::string bytes = testing::ReadFileBytes(board.files);
  {
    EnigmaDatabase db(board.files, 1000);
    EXPECT_EQ(db.Mode(), EnigmaOpenMode::readOnly);
    auto files = ReadArea(db, "empty_area");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, "COMMITTD.ZIP");
  }
  // The reader has been closed by now, so this covers what closing it might leave or remove as
  // well as what reading did.
  EXPECT_EQ(Listing(board.db), before);
  EXPECT_EQ(testing::ReadFileBytes(board.files), bytes);
}

TEST(EnigmaFileBase, ALockHeldPastTheWaitIsAnErrorNamingTheFile) {
  Board board;
  std::string path = board.dir / "rollback.sqlite3";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The rollback journal is chosen on purpose: in WAL mode readers get past a writer, but here
    // BEGIN EXCLUSIVE shuts them out.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; CREATE TABLE file (file_id INTEGER PRIMARY"
                           " KEY, area_tag, file_name, desc, desc_long, upload_timestamp);"
                           "CREATE TABLE file_meta (file_id, meta_name, meta_value);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before WriterProcess forks, so that no open connection is inherited by the child.
    sqlite3_close(db);
  }
  WriterProcess writer(
      path, "BEGIN EXCLUSIVE; INSERT INTO file (area_tag, file_name) VALUES ('a', 'X');");
  ASSERT_TRUE(writer.Started());
  try {
    // The wait is cut to 50 so that the lock, held until the writer is destroyed, outlasts it
    // quickly.
    EnigmaDatabase db(path, 50);
    ReadArea(db, "a");
    FAIL() << "read under an exclusive lock";
  } catch (const EnigmaDatabaseError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_NE(std::string(e.what()).find(path + ": is locked"), std::string::npos) << e.what();
  }
}

TEST(EnigmaFileBase, ADamagedOrUnrecoverableDatabaseIsAnErrorNamingTheFile) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the board
    // it is to spoil.
    void (*damage)(const Board&);
    const char* named;  // the file the message names, below db/
    const char* reason;
  } cases[] = {
      {"not SQLite at all",
       [](const Board& b) { testing::WriteFileBytes(b.files, std::string(4096, 'x')); },
       "file.sqlite3", "is not an SQLite database"},
      {"pages after the schema overwritten",
       [](const Board& b) {
         std::string bytes = testing::ReadFileBytes(b.files);
         // The first 4096 bytes stay whole, so the file still begins as an SQLite database and the
         // damage shows only on reading further.
         for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = '\xA5';
         testing::WriteFileBytes(b.files, bytes);
       },
       "file.sqlite3", "is damaged"},
      {"a -wal left without its -shm",
       [](const Board& b) { testing::WriteFileBytes(b.files + "-wal", ""); }, "file.sqlite3-wal",
       "without its -shm"},
  };
  for (const auto& c : cases) {
    // A fresh board for each case, so that one kind of damage does not carry over into the next.
    Board board;
    c.damage(board);
    auto before = Listing(board.db);
    try {
      EnigmaDatabase db(board.files, 50);
      ReadArea(db, "uploads");
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the first
      // one.
      ADD_FAILURE() << c.what << ": read";
    } catch (const EnigmaDatabaseError& e) {
      // The path is that of the file at fault, which for the orphaned log is the -wal and not the
      // database that was opened.
      EXPECT_EQ(e.Path(), board.db + "/" + c.named) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << c.what << ": " << e.what();
    }
    // Even a failed open must leave nothing behind, such as a new -shm beside the orphaned -wal.
    EXPECT_EQ(Listing(board.db), before) << c.what;
  }
}

// The offset is subtracted to reach UTC: 17:00 at -07:00 is midnight of the 22nd, and 01:00 at
// +02:00 is 23:00 of the 21st, 3600 seconds less. A missing offset means UTC. 2026 is no leap
// year, so its 29 February is refused, as are a space for the T and trailing text.
TEST(EnigmaTime, TimestampsWithTheirOffsets) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"2026-12-22T00:00:00.000+00:00", 1797897600},
      {"2026-12-21T17:00:00.000-07:00", 1797897600},
      {"2026-12-22T01:00:00.000+02:00", 1797894000},
      {"2026-12-22T00:00:00Z", 1797897600},
      {"2026-12-22T00:00:00", 1797897600},
      {"2026-12-22T00:00:00.000+0200", 1797890400},
      {"2026-02-29T00:00:00.000+00:00", std::nullopt},
      {"2026-12-22 00:00:00", std::nullopt},
      {"2026-12-22T00:00:00.000+00:00 junk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEnigmaTimestamp(c.text), c.want) << c.text;
}

// The door's time zone for one test, put back afterwards.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The old value is copied because the pointer from getenv may no longer hold once setenv has
    // run.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library's zone data follows TZ only after tzset, here and again on the way out.
    tzset();
  }
  ~ZoneGuard() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which is put back by unsetting it and differs from an empty
  // value.
  std::optional<std::string> old_;
};

TEST(EnigmaTime, LocalDateAcrossTimeZones) {
  {
    // POSIX writes zones as hours west of Greenwich, so MST7 is UTC-7 with no summer time. Seven
    // hours after midnight UTC is therefore exactly local midnight, where the date turns.
    ZoneGuard zone("MST7");
    EXPECT_EQ(LocalDateOf(1797897600), "12/21/26");  // 17:00 in Denver
    EXPECT_EQ(LocalDateOf(1797897600 + 7 * 3600), "12/22/26");
  }
  ZoneGuard zone("UTC0");
  EXPECT_EQ(LocalDateOf(1797897600), "12/22/26");
  EXPECT_EQ(LocalDateOf(1797897599), "12/21/26");
}

TEST(EnigmaUsers, FoundByNameWithoutRegardToCaseAndNeverByPattern) {
  Board board;
  EnigmaDatabase users(board.users, 1000);
  // The percent sign and the underscore are wildcards to SQL's LIKE, and either would find New
  // Caller if the name were used as a pattern. A match returns the stored spelling, not the one
  // typed.
  struct Case {
    const char* name;
    const char* found;  // nullptr: nobody
  } cases[] = {{"New Caller", "New Caller"},
               {"nEW cALLER", "New Caller"},
               {"sysop", "SysOp"},
               {"New%", nullptr},
               {"New_Caller", nullptr},
               {"New Calle", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    auto caller = FindEnigmaCaller(users, c.name, 1797940800);
    if (c.found == nullptr) {
      EXPECT_FALSE(caller) << c.name;
    } else {
      ASSERT_TRUE(caller) << c.name;
      EXPECT_EQ(caller->userName, c.found);
    }
  }
}

TEST(EnigmaUsers, HisFactsLastLoginAndScanStart) {
  // The weekday and the minutes past midnight depend on the local zone, so it is fixed before the
  // caller is looked up.
  ZoneGuard zone("UTC0");
  Board board;
  EnigmaDatabase users(board.users, 1000);
  EnigmaDatabase files(board.files, 1000);
  auto caller = FindEnigmaCaller(users, "new caller", 1797940800);  // 2026-12-22 12:00 Tuesday
  ASSERT_TRUE(caller);
  EXPECT_EQ(caller->facts.userId, 2);
  EXPECT_EQ(caller->facts.groups, (std::set<std::string>{"users"}));
  EXPECT_EQ(caller->facts.properties.at("account_status"), "2");
  EXPECT_EQ(caller->facts.age, 26);
  EXPECT_EQ(caller->facts.accountDays, 21);
  EXPECT_EQ(caller->facts.weekday, 2);
  EXPECT_EQ(caller->facts.minutesPastMidnight, 12 * 60);
  EXPECT_EQ(caller->lastLogin, 1797910200);
  EXPECT_EQ(caller->fileScanPointer, 2);
  EXPECT_EQ(caller->newScanAreas, (std::vector<std::string>{"uploads", "retro_games_and_demos"}));
  EXPECT_EQ(EnigmaAcsCheck("GM[users]", caller->facts), AccessAnswer::allow);
  EXPECT_EQ(EnigmaAcsCheck("GM[sysops]", caller->facts), AccessAnswer::deny);
  // The pointer names file 2: the scan starts at its upload, not at his last login.
  EXPECT_EQ(EnigmaScanFrom(*caller, files), 1797897600);
  caller->fileScanPointer = 99;  // a file since removed
  // With no file 99 to take a time from, the scan falls back to the last login, as it does below
  // when there is no pointer at all.
  EXPECT_EQ(EnigmaScanFrom(*caller, files), 1797910200);
  caller->fileScanPointer.reset();
  EXPECT_EQ(EnigmaScanFrom(*caller, files), 1797910200);

  auto sysop = FindEnigmaCaller(users, "SYSOP", 1797940800);
  ASSERT_TRUE(sysop);
  // What the record lacks stays empty and does not become zero, so with no last login to fall back
  // on the scan start is empty too.
  EXPECT_FALSE(sysop->lastLogin);
  EXPECT_FALSE(sysop->facts.age);
  EXPECT_TRUE(sysop->newScanAreas.empty());
  EXPECT_FALSE(EnigmaScanFrom(*sysop, files));
}

}  // namespace
}  // namespace tovran
