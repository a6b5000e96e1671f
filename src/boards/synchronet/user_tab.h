// Synchronet's user base, data/user/user.tab: one record of 1000 bytes a user (999 bytes of
// tab-separated fields, padded with tabs, then LF), record k for user number k + 1. The
// fields a caller's pass reads are decoded here; times are UTC as "CCYYMMDDThhmmssZ".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boards/synchronet/ars.h"
#include "platform/files.h"

namespace tovran::synchronet {

inline constexpr std::size_t kUserRecordSize = 1000;

// Field numbers of a record (Synchronet's user_field order).
enum UserField : int {
  kUserId = 0,
  kUserAlias = 1,
  kUserName = 2,
  kUserHandle = 3,
  kUserLocation = 9,
  kUserBirth = 12,  // CCYYMMDD
  kUserGender = 13,
  kUserMisc = 16,  // hexadecimal bits
  kUserNewScanTime = 29,
  kUserLastOn = 30,
  kUserFirstOn = 31,
  kUserLogons = 32,
  kUserUploadBytes = 42,
  kUserUploads = 43,
  kUserDownloadBytes = 44,
  kUserDownloads = 45,
  kUserLevel = 49,
  kUserFlags1 = 50,  // letters A to Z; FLAGS2..4, EXEMPT and REST follow
  kUserExempt = 54,
  kUserRest = 55,
};

// Bits of the misc field.
inline constexpr std::uint32_t kMiscDeleted = 1u << 0;
inline constexpr std::uint32_t kMiscAnsi = 1u << 1;
inline constexpr std::uint32_t kMiscInactive = 1u << 6;

struct UserRecord {
  int number = 0;  // from the record's place in the file
  std::string alias, name, handle, location;
  std::string birth;  // as stored
  char gender = 0;
  std::uint32_t misc = 0;
  std::int64_t newScanTime = 0, lastOn = 0, firstOn = 0;  // Unix seconds, 0 when not set
  int logons = 0, level = 0;
  std::uint32_t uploads = 0, downloads = 0;
  std::uint64_t uploadBytes = 0, downloadBytes = 0;
  std::uint32_t flags[4] = {0, 0, 0, 0};
  std::uint32_t exempt = 0, rest = 0;
};

// The field at index in a record's bytes ("" past the last one).
std::string_view UserFieldText(std::string_view record, int index);
// "CCYYMMDDThhmmssZ" (UTC) as Unix seconds; 0 for "" or text of another form.
std::int64_t ParseUserTime(std::string_view text);
// Flag letters as bits (bit 0 = A); other characters are ignored, case too.
std::uint32_t FlagBits(std::string_view letters);

UserRecord DecodeUserRecord(std::string_view record, int number);

// The facts the access rules test, now being the local time of the test as Unix seconds and
// its broken-down local weekday and minute of the day; the age from the CCYYMMDD birth date
// (absent when it is not one) on the local date of now.
ArsFacts FactsOf(const UserRecord& user, std::int64_t now, int year, int month, int day,
                 int weekday, int minuteOfDay);

// Finds the user by alias, case ignored, skipping deleted and inactive records; reads record
// by record. kDosOk with found false when no record matches; a read failure is its error.
DosError FindUser(Files& files, std::string_view userTabPath, std::string_view alias,
                  std::optional<UserRecord>& found);

}  // namespace tovran::synchronet
