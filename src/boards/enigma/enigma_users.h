// A caller in ENiGMA½'s user database (user.sqlite3): found by name, his properties and groups
// as the access rules' facts, his last login and the file new-scan's starting point.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/enigma/enigma_acs.h"
#include "boards/enigma/enigma_database.h"

namespace tovran {

struct EnigmaCaller {
  std::string userName;  // as stored
  EnigmaFacts facts;
  std::optional<std::int64_t> lastLogin;        // seconds since 1970 UTC
  std::optional<std::int64_t> fileScanPointer;  // the last file id he saw
  std::vector<std::string> newScanAreas;        // area tags; empty: every area
};

// The user of that name, compared as SQLite's NOCASE does (ASCII letters without regard to
// case; no wildcards). now fills the facts that depend on the day and time (local time).
std::optional<EnigmaCaller> FindEnigmaCaller(const EnigmaDatabase& users, std::string_view name,
                                             std::time_t now);

// Where his "S" scan starts: the upload time of the file his new-scan pointer names, else
// his last login; nullopt when neither is known.
std::optional<std::int64_t> EnigmaScanFrom(const EnigmaCaller& caller, const EnigmaDatabase& files);

}  // namespace tovran
