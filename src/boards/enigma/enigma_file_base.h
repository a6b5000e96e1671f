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
  std::string uploadTimestamp;             // as stored
  std::optional<std::int64_t> uploadTime;  // seconds since 1970 UTC; nullopt if unreadable
  std::uint64_t bytes = 0;                 // byte_size; 0 where the meta row is missing
  std::uint64_t downloads = 0;             // dl_count
};

// One area's files, read row by row by one prepared statement: nothing of the area is held
// but the current row.
class EnigmaAreaFiles {
 public:
  EnigmaAreaFiles(const EnigmaDatabase& db, std::string_view areaTag);
  // The next file into file (its strings reuse their room); false after the last one.
  bool Next(EnigmaFile& file);

 private:
  EnigmaStatement stmt_;
};

// How many files the area has.
std::int64_t EnigmaAreaFileCount(const EnigmaDatabase& db, std::string_view areaTag);

// The upload time of one file (the new-scan pointer's file), nullopt if there is no such file
// or its time is unreadable.
std::optional<std::int64_t> EnigmaFileUploadTime(const EnigmaDatabase& db, std::int64_t fileId);

}  // namespace tovran
