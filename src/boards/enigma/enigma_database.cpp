// Opening ENiGMA½'s databases read-only and turning SQLite's failures into named errors.
#include "boards/enigma/enigma_database.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tovran {
namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// file: URI of a path: every byte but the unreserved ones and "/" percent-encoded, so a "?"
// or "#" in a folder's name cannot add parameters.
std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

EnigmaOpenMode ChooseEnigmaOpenMode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EnigmaDatabaseError(path, "cannot be opened");
  char header[100] = {};
  in.read(header, sizeof header);
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    throw EnigmaDatabaseError(path, "is not an SQLite database (damaged?)");
  }
  // Bytes 18 and 19 are 2 in a database in WAL mode, 1 in a rollback-journal one.
  if (header[18] != 2) return EnigmaOpenMode::readOnly;
  bool wal = Exists(path + "-wal");
  bool shm = Exists(path + "-shm");
  if (wal && shm) return EnigmaOpenMode::readOnly;
  if (wal) {
    throw EnigmaDatabaseError(path + "-wal",
                              "is there without its -shm (the BBS stopped while writing); "
                              "start ENiGMA½ once so it recovers the database");
  }
  return EnigmaOpenMode::immutable;
}

EnigmaDatabase::EnigmaDatabase(const std::string& path, int busyTimeoutMs)
    : path_(path), busyTimeoutMs_(busyTimeoutMs), mode_(ChooseEnigmaOpenMode(path)) {
  // One thread uses a connection: SQLite need not lock its own calls on it, every row's.
  constexpr int kFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  int rc = mode_ == EnigmaOpenMode::immutable
               ? sqlite3_open_v2(FileUri(path).c_str(), &db_, kFlags | SQLITE_OPEN_URI, nullptr)
               : sqlite3_open_v2(path.c_str(), &db_, kFlags, nullptr);
  if (rc != SQLITE_OK) {
    // The handle SQLite gives back even on failure is closed here: no destructor runs.
    try {
      Fail(rc);
    } catch (...) {
      sqlite3_close_v2(db_);
      throw;
    }
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
}

EnigmaDatabase::~EnigmaDatabase() {
  sqlite3_close_v2(db_);
}

void EnigmaDatabase::Fail(int code) const {
  std::string detail = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw EnigmaDatabaseError(
          path_, "is locked by another program (waited " + std::to_string(busyTimeoutMs_) + " ms)");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      throw EnigmaDatabaseError(path_, "is damaged (" + detail + ")");
    default:
      throw EnigmaDatabaseError(path_, "cannot be read (" + detail + ")");
  }
}

EnigmaStatement::EnigmaStatement(const EnigmaDatabase& db, const char* sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) db.Fail(rc);
}

EnigmaStatement::~EnigmaStatement() {
  sqlite3_finalize(stmt_);
}

void EnigmaStatement::BindText(int index, const std::string& text) {
  int rc =
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_.Fail(rc);
}

void EnigmaStatement::BindInt(int index, long long value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_.Fail(rc);
}

bool EnigmaStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.Fail(rc);
}

void EnigmaStatement::Reset() {
  // The code returned repeats the last step's error, already thrown.
  sqlite3_reset(stmt_);
}

void EnigmaStatement::ColumnText(int column, std::string& out) const {
  out.assign(ColumnView(column));
}

std::string_view EnigmaStatement::ColumnView(int column) const {
  // The text first, then its length: the order that leaves the text where it is.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(n)};
}

}  // namespace tovran
