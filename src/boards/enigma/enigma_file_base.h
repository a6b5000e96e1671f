// ENiGMA½'s file base: one area's files streamed from file.sqlite3 in file id order, with the
// size and download count from their meta rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boards/enigma/enigma_database.h"

namespace tovran {

struct EnigmaFile {
  std::int64_t fileId = 0;
  std::string fileName;
  std::string description;                 // desc: may hold pipe codes, UTF-8
  std::string longDescription;             // desc_long: lines ending in LF (CR LF too)
  std::optional<std::int64_t> uploadTime;  // seconds since 1970 UTC; nullopt if unreadable
  std::uint64_t bytes = 0;                 // byte_size; 0 where the meta row is missing
  std::uint64_t downloads = 0;             // dl_count
};

// One area's files, read row by row by one prepared statement and their meta rows by a
// second in step with it: nothing of the area is held but the current row. The statements
// are prepared once and serve one area after another.
class EnigmaAreaFiles {
 public:
  explicit EnigmaAreaFiles(const EnigmaDatabase& db);
  EnigmaAreaFiles(const EnigmaDatabase& db, std::string_view areaTag);
  // How many files the area has.
  std::int64_t Count(std::string_view areaTag);
  // Reads the area's files from the first.
  void Start(std::string_view areaTag);
  // The next file into file (its strings reuse their room); false after the last one.
  bool Next(EnigmaFile& file);
  // Ends the reading, so the read transaction can end.
  void Stop();

 private:
  enum class MetaState { unread, row, done };
  bool MetaBefore(std::int64_t fileId) const;
  void StepMeta();
  void SeekMeta(std::int64_t fileId);
  void ReadMeta(EnigmaFile& file);

  EnigmaStatement files_, meta_, count_;
  bool reading_ = false;  // between Start and Stop
  MetaState metaState_ = MetaState::unread;
  std::int64_t metaId_ = 0;  // the file_id of the meta row the cursor is on
};

// The upload time of one file (the new-scan pointer's file), nullopt if there is no such file
// or its time is unreadable.
std::optional<std::int64_t> EnigmaFileUploadTime(const EnigmaDatabase& db, std::int64_t fileId);

}  // namespace tovran
