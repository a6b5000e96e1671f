// Writing an ENiGMA½ board through SQLite with the tables ENiGMA½ creates.
#include "board/enigma_fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

#include "board/file_bytes.h"

namespace tovran::testing {
namespace {

// The file database's tables as ENiGMA½'s database module creates them.
constexpr const char* kFileSchema = R"(
CREATE TABLE IF NOT EXISTS file (
  file_id INTEGER PRIMARY KEY, area_tag VARCHAR NOT NULL, file_sha256 VARCHAR NOT NULL,
  file_name, storage_tag VARCHAR NOT NULL, storage_tag_rel_path VARCHAR DEFAULT NULL,
  desc, desc_long, upload_timestamp DATETIME NOT NULL);
CREATE INDEX IF NOT EXISTS file_by_area_tag_index ON file (area_tag);
CREATE INDEX IF NOT EXISTS file_by_sha256_index ON file (file_sha256);
CREATE INDEX IF NOT EXISTS file_by_storage_tag_index ON file (storage_tag);
CREATE VIRTUAL TABLE IF NOT EXISTS file_fts USING fts4 (content="file", file_name, desc, desc_long);
CREATE TRIGGER IF NOT EXISTS file_before_update BEFORE UPDATE ON file BEGIN
  DELETE FROM file_fts WHERE docid=old.rowid; END;
CREATE TRIGGER IF NOT EXISTS file_before_delete BEFORE DELETE ON file BEGIN
  DELETE FROM file_fts WHERE docid=old.rowid; END;
CREATE TRIGGER IF NOT EXISTS file_after_update AFTER UPDATE ON file BEGIN
  INSERT INTO file_fts(docid, file_name, desc, desc_long)
  VALUES(new.rowid, new.file_name, new.desc, new.desc_long); END;
CREATE TRIGGER IF NOT EXISTS file_after_insert AFTER INSERT ON file BEGIN
  INSERT INTO file_fts(docid, file_name, desc, desc_long)
  VALUES(new.rowid, new.file_name, new.desc, new.desc_long); END;
CREATE TABLE IF NOT EXISTS file_meta (
  file_id INTEGER NOT NULL, meta_name VARCHAR NOT NULL, meta_value VARCHAR NOT NULL,
  UNIQUE(file_id, meta_name, meta_value),
  FOREIGN KEY(file_id) REFERENCES file(file_id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS hash_tag (
  hash_tag_id INTEGER PRIMARY KEY, hash_tag VARCHAR NOT NULL, UNIQUE(hash_tag));
CREATE TABLE IF NOT EXISTS file_hash_tag (
  hash_tag_id INTEGER NOT NULL, file_id INTEGER NOT NULL, UNIQUE(hash_tag_id, file_id),
  FOREIGN KEY(file_id) REFERENCES file(file_id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS file_user_rating (
  file_id INTEGER NOT NULL, user_id INTEGER NOT NULL, rating INTEGER NOT NULL,
  UNIQUE(file_id, user_id), FOREIGN KEY(file_id) REFERENCES file(file_id) ON DELETE CASCADE);
)";

// The UNIQUE rules here shape what a description may hold: two users cannot share a user_name, a
// user has one value for each prop_name, and a group may name a user once. A row that breaks one
// of them makes the insert fail and so ends the write with an exception.
constexpr const char* kUserSchema = R"(
CREATE TABLE IF NOT EXISTS user (
  id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, UNIQUE(user_name));
CREATE TABLE IF NOT EXISTS user_property (
  user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL, prop_value VARCHAR,
  UNIQUE(user_id, prop_name), FOREIGN KEY(user_id) REFERENCES user(id) ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS user_property_id_and_name_index0 ON user_property (user_id, prop_name);
CREATE TABLE IF NOT EXISTS user_group_member (
  group_name VARCHAR NOT NULL, user_id INTEGER NOT NULL, UNIQUE(group_name, user_id));
)";

// Owns one SQLite connection and turns failed opens, prepares and steps into exceptions, so the
// writers below need no result checks. Exec takes SQL without parameters, Run a statement needed
// once, and Prepare with Step a statement reused for many rows.
class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Fail("open");
    Exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
  }
  // Statements from Prepare must be finalized before this runs, because sqlite3_close refuses a
  // connection that still has them. A transaction still open at this point is rolled back.
  ~Db() { sqlite3_close(db_); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
  }
  // Runs sql once with the texts bound in order.
  void Run(const char* sql, const std::vector<std::string>& texts) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(sql);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // SQLite numbers parameters from 1, hence i + 1. The length -1 makes it read up to the first
      // NUL byte.
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(stmt);
    // Finalized before the check, since Fail throws and would leave the statement behind.
    // Finalizing keeps the step's error on the connection, so Fail can still report it.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) Fail(sql);
  }
  std::int64_t LastRowId() const { return sqlite3_last_insert_rowid(db_); }
  // The caller owns the returned statement and has to finalize it.
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(sql);
    return stmt;
  }
  // Runs a prepared statement once with the texts bound in order, ready for the next.
  void Step(sqlite3_stmt* stmt, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Bindings outlive a reset, so SQLITE_TRANSIENT makes SQLite take its own copy and the
      // caller's strings may go away. For the same reason each call passes a text for every
      // parameter: one left out would keep the value of the row before.
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(stmt);
    // The reset comes before the check so that the statement can be used again even when this row
    // was refused.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) Fail("insert");
  }

 private:
  // The message takes the connection's latest error, so call this before another SQLite call on
  // the same connection replaces it.
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("SQLite: " + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
};

// Gives 0 as empty text, which NULLIF in the insert statements turns into NULL; an INTEGER PRIMARY
// KEY given NULL picks its own number. So 0 becomes "" and 7 becomes "7".
std::string IdText(std::int64_t id) {
  return id == 0 ? std::string() : std::to_string(id);
}

// Close is called here rather than left to the destructor, because the destructor swallows a
// failed COMMIT while this call lets it reach the caller.
void WriteFiles(const EnigmaFixture& board, const std::string& path) {
  EnigmaFileWriter writer(path);
  for (const auto& f : board.files) writer.Add(f);
  writer.Close();
}

void WriteUsers(const EnigmaFixture& board, const std::string& path) {
  Db db(path);
  db.Exec(kUserSchema);
  // One transaction spans the users, their properties and their groups, so SQLite does not commit
  // row by row, and an exception on the way leaves none of the rows behind.
  db.Exec("BEGIN");
  for (const auto& u : board.users) {
    db.Run("INSERT INTO user (id, user_name) VALUES (NULLIF(?, ''), ?)",
           {IdText(u.id), u.userName});
    // Read back instead of taken from u.id, which may be 0, and read before the inserts below
    // change the connection's last rowid. It is bound as text; the INTEGER affinity of user_id
    // stores it as a number.
    std::string id = std::to_string(db.LastRowId());
    for (const auto& [name, value] : u.properties) {
      db.Run("INSERT INTO user_property (user_id, prop_name, prop_value) VALUES (?, ?, ?)",
             {id, name, value});
    }
    for (const auto& group : u.groups) {
      db.Run("INSERT INTO user_group_member (group_name, user_id) VALUES (?, ?)", {group, id});
    }
  }
  db.Exec("COMMIT");
}

}  // namespace

// Keeps the connection, the open transaction and the two insert statements alive between calls of
// Add.
struct EnigmaFileWriter::Impl {
  explicit Impl(const std::string& path) : db(path) {
    db.Exec(kFileSchema);
    db.Exec("BEGIN");
    // Prepared after the schema has run, because SQLite resolves table and column names while
    // preparing.
    file = db.Prepare(
        "INSERT INTO file (file_id, area_tag, file_sha256, file_name, storage_tag, desc, "
        "desc_long, upload_timestamp) VALUES (NULLIF(?, ''), ?, ?, ?, ?, ?, ?, ?)");
    meta = db.Prepare("INSERT INTO file_meta (file_id, meta_name, meta_value) VALUES (?, ?, ?)");
  }
  // The body runs before the members are destroyed, so both statements are gone by the time db
  // closes its connection.
  ~Impl() {
    sqlite3_finalize(file);
    sqlite3_finalize(meta);
  }
  Db db;
  sqlite3_stmt* file = nullptr;
  sqlite3_stmt* meta = nullptr;
  // True while the transaction awaits its COMMIT.
  bool open = true;
};

EnigmaFileWriter::EnigmaFileWriter(const std::string& path) : impl_(new Impl(path)) {}

EnigmaFileWriter::~EnigmaFileWriter() {
  // An exception leaving a destructor would end the program, so a failed COMMIT is dropped here;
  // call Close first to see it.
  try {
    Close();
  } catch (const std::exception&) {
  }
  delete impl_;
}

// Inserts the file row and then its file_meta rows, while the insert trigger adds the text to
// file_fts. The digest column is indexed but not unique, so the rows can share one text. Repeating
// the same name and value in f.meta breaks the UNIQUE rule of file_meta and throws.
void EnigmaFileWriter::Add(const EnigmaFixtureFile& f) {
  // NULLIF: an empty id text lets SQLite give the next rowid.
  impl_->db.Step(impl_->file, {IdText(f.fileId), f.areaTag, std::string(64, '0'), f.fileName,
                               f.areaTag, f.desc, f.descLong, f.uploadTimestamp});
  // Taken before the meta inserts, which move the last rowid on to their own rows.
  const std::string id = std::to_string(impl_->db.LastRowId());
  for (const auto& [name, value] : f.meta) impl_->db.Step(impl_->meta, {id, name, value});
}

// Commits and may be called again without effect. The connection itself stays open until the
// destructor deletes impl_.
void EnigmaFileWriter::Close() {
  if (!impl_->open) return;
  // Cleared before the COMMIT, so that the destructor does not try a second time if it throws.
  impl_->open = false;
  impl_->db.Exec("COMMIT");
}

void WriteEnigmaBoard(const EnigmaFixture& board, const std::string& bbsDir) {
  namespace fs = std::filesystem;
  // SQLite creates a missing database file but not its folder. Databases already there are kept
  // and added to, so writing a board with fixed ids twice into one folder fails on the primary
  // key.
  fs::create_directories(fs::path(bbsDir) / "db");
  fs::create_directories(fs::path(bbsDir) / "config");
  WriteFiles(board, (fs::path(bbsDir) / "db" / "file.sqlite3").string());
  WriteUsers(board, (fs::path(bbsDir) / "db" / "user.sqlite3").string());
  WriteFileBytes((fs::path(bbsDir) / "config" / "config.hjson").string(), board.configHjson);
}

EnigmaFixture SampleEnigmaBoard() {
  EnigmaFixture board;
  // The area keys are the tags that the files below carry in areaTag. Unquoted Hjson strings run
  // to the end of their line, which lets the names hold pipes, ampersands and apostrophes.
  board.configHjson = R"({
  general: {
    boardName: Tovran Test Board
  }
  // the file areas, in the order the SysOp sorted them
  fileBase: {
    areaStorage: {
      uploads: uploads
      retro: retro
    }
    areas: {
      uploads: {
        name: |10Uploads|07 & New Arrivals
        desc: Fresh files
        storageTags: [ "uploads" ]
        sort: 1
        acs: {
          read: GM[users]
          write: GM[users]
        }
      }
      retro_games_and_demos: {
        name: "Rétro Games & Demos"
        storageTags: [ "retro" ]
        sort: 2
      }
      empty_area: {
        name: Nothing Here Yet
        storageTags: [ "uploads" ]
        sort: 3
      }
      sysop_only: {
        name: SysOp's Shelf
        storageTags: [ "uploads" ]
        sort: 4
        acs: {
          read: GM[sysops]
        }
      }
    }
  }
}
)";
  // Makes an uploads file with byte_size at meta[0] and dl_count at meta[1]; a change below relies
  // on that order.
  auto sized = [](std::int64_t id, std::string name, std::string bytes, std::string when) {
    return EnigmaFixtureFile{id,
                             "uploads",
                             std::move(name),
                             "",
                             "",
                             std::move(when),
                             {{"byte_size", std::move(bytes)}, {"dl_count", "0"}}};
  };
  // This and the next file sit one byte and one second apart: 511 and 512 bytes on either side of
  // half a kilobyte, 23:59:59 and 00:00:00 UTC on either side of midnight.
  board.files.push_back(sized(1, "EDGE511.ZIP", "511", "2026-12-21T23:59:59.000+00:00"));
  board.files.back().desc = "|14Five|07 hundred and eleven bytes";
  board.files.back().descLong =
      "|11Second line|07 in cyan\nThird line\r\nFourth line, the last one";
  board.files.push_back(sized(2, "EDGE512.ZIP", "512", "2026-12-22T00:00:00.000+00:00"));
  board.files.back().desc = "Five hundred and twelve bytes";
  // 17:00 at -07:00 is 00:00 UTC of the following day, so the day written in the text differs from
  // the UTC day.
  board.files.push_back(sized(3, "EDGE1535.ZIP", "1535", "2026-12-21T17:00:00.000-07:00"));
  board.files.back().desc = "An evening upload, west of Greenwich";
  // The opposite case: 01:00 at +02:00 is 23:00 UTC of the day before. The size text has a decimal
  // part, and 1536 is exactly 1.5 kilobytes.
  board.files.push_back(sized(4, "EDGE1536.ZIP", "1536.0", "2026-12-22T01:00:00.000+02:00"));
  board.files.back().desc = "A size written the older way";
  board.files.back().meta.push_back({"upload_by_username", "SysOp"});
  // Index 1 is still dl_count, because the name pushed above went to the end.
  board.files.back().meta[1].second = "12";
  board.files.push_back(EnigmaFixtureFile{5,
                                          "retro_games_and_demos",
                                          "second-reality-final-1993.zip",
                                          "Café für Bücher ★",
                                          "Ünïcödé line two\nline three",
                                          "2026-12-23T10:00:00.000+01:00",
                                          {{"byte_size", "1048576"}, {"dl_count", "7"}}});
  // Made as an uploads file and then moved to sysop_only, whose read rule asks for the group
  // sysops. Of the two users below, SysOp belongs to it and New Caller does not.
  board.files.push_back(sized(6, "SECRET.TXT", "100", "2026-12-22T08:00:00.000+00:00"));
  board.files.back().areaTag = "sysop_only";
  board.files.back().desc = "The SysOp's notes";

  board.users.push_back({1, "SysOp", {{"account_status", "2"}}, {"users", "sysops"}});
  board.users.push_back({2,
                         "New Caller",
                         {{"account_status", "2"},
                          {"birthdate", "2000-02-29T00:00:00.000+00:00"},
                          {"account_created", "2026-12-01T09:00:00.000+00:00"},
                          {"last_login_timestamp", "2026-12-21T22:30:00.000-05:00"},
                          {"user_file_base_last_viewed", "2"},
                          {"newscan_area_tags", R"(["uploads","retro_games_and_demos"])"}},
                         {"users"}});
  return board;
}

}  // namespace tovran::testing
