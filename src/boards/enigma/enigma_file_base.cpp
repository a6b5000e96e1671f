// The area query: file rows by area_tag in rowid order (the area index keeps them so), each
// meta value found through file_meta's unique index.
#include "boards/enigma/enigma_file_base.h"

#include "boards/enigma/enigma_time.h"

namespace tovran {
namespace {

// A meta row per name, the smallest value where a name repeats (the UNIQUE constraint
// allows several values per name). CAST takes "1234.0", which older versions wrote, as 1234.
constexpr const char* kAreaQuery =
    "SELECT f.file_id, f.file_name, f.desc, f.desc_long, f.upload_timestamp,"
    " (SELECT CAST(m.meta_value AS INTEGER) FROM file_meta m"
    "   WHERE m.file_id = f.file_id AND m.meta_name = 'byte_size'"
    "   ORDER BY m.meta_value LIMIT 1),"
    " (SELECT CAST(m.meta_value AS INTEGER) FROM file_meta m"
    "   WHERE m.file_id = f.file_id AND m.meta_name = 'dl_count'"
    "   ORDER BY m.meta_value LIMIT 1)"
    " FROM file f WHERE f.area_tag = ? ORDER BY f.file_id";

std::uint64_t Count(sqlite3_stmt* stmt, int column) {
  sqlite3_int64 v = sqlite3_column_int64(stmt, column);
  return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

}  // namespace

EnigmaAreaFiles::EnigmaAreaFiles(const EnigmaDatabase& db, std::string_view areaTag)
    : stmt_(db, kAreaQuery) {
  stmt_.BindText(1, std::string(areaTag));
}

bool EnigmaAreaFiles::Next(EnigmaFile& file) {
  if (!stmt_.Step()) return false;
  sqlite3_stmt* s = stmt_.Handle();
  file.fileId = sqlite3_column_int64(s, 0);
  stmt_.ColumnText(1, file.fileName);
  stmt_.ColumnText(2, file.description);
  stmt_.ColumnText(3, file.longDescription);
  stmt_.ColumnText(4, file.uploadTimestamp);
  file.uploadTime = ParseEnigmaTimestamp(file.uploadTimestamp);
  file.bytes = Count(s, 5);
  file.downloads = Count(s, 6);
  return true;
}

std::int64_t EnigmaAreaFileCount(const EnigmaDatabase& db, std::string_view areaTag) {
  EnigmaStatement stmt(db, "SELECT COUNT(*) FROM file WHERE area_tag = ?");
  stmt.BindText(1, std::string(areaTag));
  return stmt.Step() ? sqlite3_column_int64(stmt.Handle(), 0) : 0;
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
