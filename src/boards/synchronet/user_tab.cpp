// user.tab's records decoded and searched by name.
#include "boards/synchronet/user_tab.h"

#include <cctype>
#include <charconv>

namespace tovran::synchronet {
namespace {

// The value starts at 0 and from_chars leaves it alone when no digit leads or the number overflows
// T, so such a field reads as 0. Parsing stops at the first character that does not fit: "12x"
// gives 12.
template <typename T>
T Decimal(std::string_view text, int base = 10) {
  T value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, base);
  return value;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Asked before Decimal, which would itself take a leading minus or a partly numeric text. Empty
// text fails.
bool Digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months 10 and 11 of the year before, so a leap day falls last in
  // its year. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080
  // - 719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

}  // namespace

// The view points into record and lives only as long as those bytes. at never passes the record's
// end, so substr cannot throw even when the last byte is a tab.
std::string_view UserFieldText(std::string_view record, int index) {
  std::size_t at = 0;
  for (int i = 0; i < index; ++i) {
    std::size_t tab = record.find('\t', at);
    if (tab == std::string_view::npos) return {};
    at = tab + 1;
  }
  std::size_t end = record.find_first_of("\t\n", at);
  return record.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

std::int64_t ParseUserTime(std::string_view t) {
  if (t.size() != 16 || t[8] != 'T' || t[15] != 'Z' || !Digits(t.substr(0, 8)) ||
      !Digits(t.substr(9, 6)))
    return 0;
  int y = Decimal<int>(t.substr(0, 4)), mo = Decimal<int>(t.substr(4, 2));
  int d = Decimal<int>(t.substr(6, 2)), h = Decimal<int>(t.substr(9, 2));
  int mi = Decimal<int>(t.substr(11, 2)), s = Decimal<int>(t.substr(13, 2));
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return 0;
  // DaysFromCivil's 64-bit result keeps the product from overflowing an int; 19700102T000001Z
  // gives 1 * 86400 + 1 = 86401.
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::uint32_t FlagBits(std::string_view letters) {
  std::uint32_t bits = 0;
  for (char c : letters) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z') bits |= 1u << (u - 'A');
  }
  return bits;
}

// Texts are copied into the result, which lets FindUser refill one buffer for each record. Absent
// fields become empty text or 0.
UserRecord DecodeUserRecord(std::string_view record, int number) {
  auto field = [&](int i) { return UserFieldText(record, i); };
  UserRecord u;
  u.number = number;
  u.alias = std::string(field(kUserAlias));
  u.name = std::string(field(kUserName));
  u.handle = std::string(field(kUserHandle));
  u.location = std::string(field(kUserLocation));
  u.birth = std::string(field(kUserBirth));
  std::string_view gender = field(kUserGender);
  u.gender = gender.empty() ? 0 : gender[0];
  // "42" is 0x42 here: bits 6 and 1, inactive and ANSI.
  u.misc = Decimal<std::uint32_t>(field(kUserMisc), 16);
  u.newScanTime = ParseUserTime(field(kUserNewScanTime));
  u.lastOn = ParseUserTime(field(kUserLastOn));
  u.firstOn = ParseUserTime(field(kUserFirstOn));
  u.logons = Decimal<int>(field(kUserLogons));
  u.uploadBytes = Decimal<std::uint64_t>(field(kUserUploadBytes));
  u.uploads = Decimal<std::uint32_t>(field(kUserUploads));
  u.downloadBytes = Decimal<std::uint64_t>(field(kUserDownloadBytes));
  u.downloads = Decimal<std::uint32_t>(field(kUserDownloads));
  u.level = Decimal<int>(field(kUserLevel));
  for (int i = 0; i < 4; ++i) u.flags[i] = FlagBits(field(kUserFlags1 + i));
  u.exempt = FlagBits(field(kUserExempt));
  u.rest = FlagBits(field(kUserRest));
  return u;
}

ArsFacts FactsOf(const UserRecord& u, std::int64_t now, int year, int month, int day, int weekday,
                 int minuteOfDay) {
  ArsFacts f;
  f.level = u.level;
  if (u.birth.size() == 8 && Digits(u.birth)) {
    int by = Decimal<int>(std::string_view(u.birth).substr(0, 4));
    int bm = Decimal<int>(std::string_view(u.birth).substr(4, 2));
    int bd = Decimal<int>(std::string_view(u.birth).substr(6, 2));
    if (by > 0 && bm >= 1 && bm <= 12 && bd >= 1 && bd <= 31) {
      int age = year - by;
      // One year less until the birthday has come: born 19800601, on 2024-05-10 the age is 44 - 1
      // = 43.
      if (bm > month || (bm == month && bd > day)) --age;
      f.age = age;
    }
  }
  if (u.gender != 0) f.sex = u.gender;
  for (int i = 0; i < 4; ++i) f.flags[i] = u.flags[i];
  f.exempt = u.exempt;
  f.rest = u.rest;
  f.ansi = (u.misc & kMiscAnsi) != 0;
  f.deleted = (u.misc & kMiscDeleted) != 0;
  f.inactive = (u.misc & kMiscInactive) != 0;
  f.userNumber = u.number;
  f.alias = u.alias;
  f.logons = u.logons;
  // Whole spans of 86400 seconds, so 90000 seconds give 1. With lastOn 0 the field keeps its
  // ArsFacts default, as age and sex do when unknown.
  if (u.lastOn != 0) f.daysSinceLastOn = static_cast<int>((now - u.lastOn) / 86400);
  f.uploads = u.uploads;
  f.downloads = u.downloads;
  f.uploadBytes = u.uploadBytes;
  f.downloadBytes = u.downloadBytes;
  f.weekday = weekday;
  f.minuteOfDay = minuteOfDay;
  return f;
}

DosError FindUser(Files& files, std::string_view userTabPath, std::string_view alias,
                  std::optional<UserRecord>& found) {
  found.reset();
  FileHandle handle = kNoFile;
  if (DosError e = files.OpenRecord(userTabPath, handle); e != kDosOk) return e;
  std::string record(kUserRecordSize, '\0');
  DosError result = kDosOk;
  // index advances on a continue too, which keeps index + 1 equal to the user number when records
  // are skipped.
  for (int index = 0;; ++index) {
    std::size_t got = 0;
    result = files.Read(handle, record.data(), record.size(), got);
    if (result != kDosOk || got == 0) break;
    std::string_view bytes(record.data(), got);
    if (!SameNoCase(UserFieldText(bytes, kUserAlias), alias)) continue;
    UserRecord user = DecodeUserRecord(bytes, index + 1);
    // Going on rather than stopping lets a live user further down be found under an alias that a
    // deleted record still carries.
    if (user.misc & (kMiscDeleted | kMiscInactive)) continue;
    found = std::move(user);
    break;
  }
  // Match, end of file and read failure all leave the loop by break, so the handle is closed on
  // each path.
  return FirstError(result, CloseChecked(files, handle));
}

}  // namespace tovran::synchronet
