// The area query: file rows by area_tag in rowid order (the area index keeps them so), their
// meta rows read alongside from file_meta's unique index, a merge on file_id.
#include "boards/enigma/enigma_file_base.h"

#include <cstring>

#include "boards/enigma/enigma_time.h"

namespace tovran {
namespace {

constexpr const char* kAreaQuery =
    "SELECT file_id, file_name, desc, desc_long, upload_timestamp FROM file"
    " WHERE area_tag = ? ORDER BY file_id";
// The unique index's order: a file's rows by name, then by value, so the first row of a name
// is its smallest value (the UNIQUE constraint allows several values per name). CAST takes
// "1234.0", which older versions wrote, as 1234.
constexpr const char* kMetaQuery =
    "SELECT file_id, meta_name, CAST(meta_value AS INTEGER) FROM file_meta"
    " WHERE file_id >= ? ORDER BY file_id, meta_name, meta_value";
constexpr const char* kCountQuery = "SELECT COUNT(*) FROM file WHERE area_tag = ?";
// Meta rows of other areas' files stepped over before the cursor seeks instead.
constexpr int kMetaSkipLimit = 64;

std::uint64_t MetaCount(sqlite3_stmt* stmt, int column) {
  sqlite3_int64 v = sqlite3_column_int64(stmt, column);
  return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

bool NameIs(sqlite3_stmt* stmt, int column, std::string_view name) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
  return text != nullptr && n == name.size() && std::memcmp(text, name.data(), n) == 0;
}

}  // namespace

EnigmaAreaFiles::EnigmaAreaFiles(const EnigmaDatabase& db)
    : files_(db, kAreaQuery), meta_(db, kMetaQuery), count_(db, kCountQuery) {}

EnigmaAreaFiles::EnigmaAreaFiles(const EnigmaDatabase& db, std::string_view areaTag)
    : EnigmaAreaFiles(db) {
  Start(areaTag);
}

std::int64_t EnigmaAreaFiles::Count(std::string_view areaTag) {
  count_.Reset();
  count_.BindText(1, std::string(areaTag));
  const std::int64_t n = count_.Step() ? sqlite3_column_int64(count_.Handle(), 0) : 0;
  count_.Reset();
  return n;
}

void EnigmaAreaFiles::Start(std::string_view areaTag) {
  Stop();
  files_.BindText(1, std::string(areaTag));
  reading_ = true;
}

void EnigmaAreaFiles::Stop() {
  files_.Reset();
  meta_.Reset();
  metaState_ = MetaState::unread;
  reading_ = false;
}

bool EnigmaAreaFiles::MetaBefore(std::int64_t fileId) const {
  return metaState_ == MetaState::row && metaId_ < fileId;
}

void EnigmaAreaFiles::StepMeta() {
  if (!meta_.Step()) {
    metaState_ = MetaState::done;
    return;
  }
  metaState_ = MetaState::row;
  metaId_ = sqlite3_column_int64(meta_.Handle(), 0);
}

void EnigmaAreaFiles::SeekMeta(std::int64_t fileId) {
  meta_.Reset();
  meta_.BindInt(1, fileId);
  StepMeta();
}

void EnigmaAreaFiles::ReadMeta(EnigmaFile& file) {
  const std::int64_t id = file.fileId;
  for (int skipped = 0; MetaBefore(id) && skipped < kMetaSkipLimit; ++skipped) StepMeta();
  if (metaState_ == MetaState::unread || MetaBefore(id)) SeekMeta(id);
  bool haveBytes = false, haveDownloads = false;
  for (; metaState_ == MetaState::row && metaId_ == id; StepMeta()) {
    sqlite3_stmt* s = meta_.Handle();
    if (!haveBytes && NameIs(s, 1, "byte_size")) {
      file.bytes = MetaCount(s, 2);
      haveBytes = true;
    } else if (!haveDownloads && NameIs(s, 1, "dl_count")) {
      file.downloads = MetaCount(s, 2);
      haveDownloads = true;
    }
  }
}

bool EnigmaAreaFiles::Next(EnigmaFile& file) {
  if (!reading_ || !files_.Step()) return false;
  sqlite3_stmt* s = files_.Handle();
  file.fileId = sqlite3_column_int64(s, 0);
  files_.ColumnText(1, file.fileName);
  files_.ColumnText(2, file.description);
  files_.ColumnText(3, file.longDescription);
  // Read where SQLite keeps it: only its time is kept.
  file.uploadTime = ParseEnigmaTimestamp(files_.ColumnView(4));
  file.bytes = 0;
  file.downloads = 0;
  ReadMeta(file);
  return true;
}

std::optional<std::int64_t> EnigmaFileUploadTime(const EnigmaDatabase& db, std::int64_t fileId) {
  EnigmaStatement stmt(db, "SELECT upload_timestamp FROM file WHERE file_id = ?");
  stmt.BindInt(1, fileId);
  if (!stmt.Step()) return std::nullopt;
  std::string text;
  stmt.ColumnText(0, text);
  return ParseEnigmaTimestamp(text);
}

}  // namespace tovran
