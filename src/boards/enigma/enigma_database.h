// ENiGMA½'s SQLite databases opened read-only without touching them: the open mode chosen
// from the files beside the database, so the door never makes a -wal or -shm of its own.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovran {

// A database the door cannot read: damaged, held by a writer past the wait, or left in a
// state only ENiGMA½ itself can recover. what() names the file.
class EnigmaDatabaseError : public std::runtime_error {
 public:
  EnigmaDatabaseError(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path_(path) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// How a database is opened, from its header and the files beside it.
enum class EnigmaOpenMode {
  readOnly,   // a rollback-journal database, or a WAL one whose writer is running
  immutable,  // a WAL database nobody has open: read without locks or shared memory
};
// Throws EnigmaDatabaseError for a file that is not SQLite's or a -wal without its -shm.
EnigmaOpenMode ChooseEnigmaOpenMode(const std::string& path);

class EnigmaDatabase {
 public:
  EnigmaDatabase(const std::string& path, int busyTimeoutMs);
  ~EnigmaDatabase();
  EnigmaDatabase(const EnigmaDatabase&) = delete;
  EnigmaDatabase& operator=(const EnigmaDatabase&) = delete;

  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  EnigmaOpenMode Mode() const { return mode_; }
  // The error for a failed call on this database, named and worded by its code.
  [[noreturn]] void Fail(int code) const;

 private:
  std::string path_;
  int busyTimeoutMs_;
  EnigmaOpenMode mode_;
  sqlite3* db_ = nullptr;
};

// One prepared statement, finalized on every path out.
class EnigmaStatement {
 public:
  EnigmaStatement(const EnigmaDatabase& db, const char* sql);
  ~EnigmaStatement();
  EnigmaStatement(const EnigmaStatement&) = delete;
  EnigmaStatement& operator=(const EnigmaStatement&) = delete;

  void BindText(int index, const std::string& text);
  void BindInt(int index, long long value);
  // The next row: true while there is one; an error is thrown, never returned.
  bool Step();
  // Back to before the first row, the bindings kept.
  void Reset();
  sqlite3_stmt* Handle() const { return stmt_; }
  // Column text as stored ("" for NULL).
  void ColumnText(int column, std::string& out) const;
  // The same text where SQLite keeps it, until the next step or reset.
  std::string_view ColumnView(int column) const;

 private:
  const EnigmaDatabase& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace tovran
