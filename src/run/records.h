// The BBS's caller records the door reads: renegade.dat's main record and a users.dat record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/counted_string.h"

namespace tovran {

constexpr std::size_t kSystemRecordSize = 9471;
constexpr std::size_t kUserRecordSize = 1567;

struct SystemRecord {
  CountedString<255> dataDirectory;  // offset 0
  std::uint8_t acsVSl = 0;           // offset 7057
  std::uint8_t acsVDsl = 0;          // offset 7058
};

// Rows of "Your User Info" a board's record has no fact for (bits of missingRows).
enum UserInfoRow : std::uint16_t {
  kRowDsl = 1u << 3,
  kRowMinutesOnline = 1u << 7,
  kRowCredits = 1u << 12,
  kRowDebits = 1u << 13,
};

struct UserRecord {
  CountedString<36> userName;                 // 0
  CountedString<70> secondName;               // 37, capped at birthDate
  CountedString<8> birthDate;                 // 108
  CountedString<8> firstOnDate;               // 117
  CountedString<8> lastOnDate;                // 126
  CountedString<203> location;                // 166, capped at flags
  std::array<std::uint8_t, 3> flags{};        // 370, members 0 to 23
  std::array<std::uint8_t, 2> flags2{};       // 373, members 0 to 15
  std::array<std::uint8_t, 4> letterFlags{};  // 375, bytes 8 to 11 of a set of characters
  char acsG = 0;                              // 404
  std::int32_t minutesOnline = 0;             // 405
  std::int32_t kUploaded = 0;                 // 409
  std::int32_t kDownloaded = 0;               // 413
  std::int16_t acsT = 0;                      // 417
  std::uint16_t uploads = 0;                  // 423
  std::uint16_t downloads = 0;                // 425
  std::uint16_t calls = 0;                    // 427
  std::uint8_t acsK = 0;                      // 449
  std::uint8_t acsL = 0;                      // 450
  std::uint8_t sl = 0;                        // 451
  std::uint8_t dsl = 0;                       // 452
  char conference = 0;                        // 1543
  std::int32_t credits = 0;                   // 1551
  std::int32_t debits = 0;                    // 1555
  std::int32_t acsX = 0;                      // 1559
  // The info rows left out (UserInfoRow bits, the row's place in the list): none on Renegade.
  std::uint16_t missingRows = 0;
};

// Member m of a set stored as bytes: bit (m mod 8) of byte (m div 8).
template <std::size_t N>
bool SetHas(const std::array<std::uint8_t, N>& set, unsigned member) {
  return member / 8 < N && ((set[member / 8] >> (member % 8)) & 1) != 0;
}

// Decoders from raw record bytes (the buffers hold exactly one record).
SystemRecord DecodeSystemRecord(std::string_view bytes);
UserRecord DecodeUserRecord(std::string_view bytes);

}  // namespace tovran
