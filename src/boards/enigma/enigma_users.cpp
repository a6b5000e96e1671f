// The user lookup and the facts taken from his rows.
#include "boards/enigma/enigma_users.h"

#include <nlohmann/json.hpp>

#include "boards/enigma/enigma_file_base.h"
#include "boards/enigma/enigma_time.h"

namespace tovran {
namespace {

struct LocalDay {
  int year, month, day;
};

// The full breakdown stays in local for the caller, so FillFacts takes the date, weekday and
// minutes from the same moment.
LocalDay LocalDayOf(std::time_t t, std::tm& local) {
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Whole years from a birth date (its calendar date as written, YYYY-MM-DD...) to today.
std::optional<int> AgeOn(std::string_view birthdate, LocalDay today) {
  // The length test covers the fixed positions read below, up to index 9. Whatever follows the
  // date, such as a time and offset, is ignored, so no time zone can move the birthday.
  if (birthdate.size() < 10 || birthdate[4] != '-' || birthdate[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (birthdate[k] < '0' || birthdate[k] > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (birthdate[k] - '0');
    }
  }
  int age = today.year - parts[0];
  // The year difference counts a birthday that may still be to come: born 1990-12-22, on
  // 2026-06-01 the 36 becomes 35. On the birthday itself nothing is taken off.
  if (today.month < parts[1] || (today.month == parts[1] && today.day < parts[2])) --age;
  return age;
}

// nullopt means the user has no such property; one stored empty or as NULL comes back as an empty
// string.
std::optional<std::string> Property(const EnigmaCaller& caller, const std::string& name) {
  auto it = caller.facts.properties.find(name);
  if (it == caller.facts.properties.end()) return std::nullopt;
  return it->second;
}

// "1234.0" gives 1234: reading stops at the point and what follows is not looked at. A sign, a
// space or a letter before it gives nullopt.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c == '.') break;  // "1234.0", as older versions wrote numbers
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Needs caller.facts.userId set already, as both queries are bound to it.
void ReadRows(const EnigmaDatabase& users, EnigmaCaller& caller) {
  EnigmaStatement props(users, "SELECT prop_name, prop_value FROM user_property WHERE user_id = ?");
  props.BindInt(1, caller.facts.userId);
  std::string name, value;
  while (props.Step()) {
    props.ColumnText(0, name);
    props.ColumnText(1, value);
    // Should a name occur in more than one row, the row read last wins.
    caller.facts.properties[name] = value;
  }
  EnigmaStatement groups(users, "SELECT group_name FROM user_group_member WHERE user_id = ?");
  groups.BindInt(1, caller.facts.userId);
  while (groups.Step()) {
    groups.ColumnText(0, name);
    caller.facts.groups.insert(name);
  }
}

// newscan_area_tags holds a JSON array of tags; anything else reads as "every area".
std::vector<std::string> AreaTags(const std::optional<std::string>& json) {
  std::vector<std::string> tags;
  if (!json) return tags;
  // With exceptions turned off, malformed JSON yields a discarded value, which is not an array and
  // so ends in the empty list below.
  nlohmann::json parsed = nlohmann::json::parse(*json, nullptr, false);
  if (!parsed.is_array()) return tags;
  for (const auto& item : parsed) {
    // Items that are not strings are passed over, since get would throw on them.
    if (item.is_string()) tags.push_back(item.get<std::string>());
  }
  return tags;
}

// Works from the properties ReadRows has loaded, so it must run after it. A property that is
// missing leaves its fact as it was.
void FillFacts(EnigmaCaller& caller, std::time_t now) {
  std::tm local{};
  LocalDay today = LocalDayOf(now, local);
  caller.facts.weekday = local.tm_wday;
  caller.facts.minutesPastMidnight = local.tm_hour * 60 + local.tm_min;
  if (auto birth = Property(caller, "birthdate")) caller.facts.age = AgeOn(*birth, today);
  if (auto created = Property(caller, "account_created")) {
    // Whole days, the remainder dropped: an account 200000 seconds old counts as 2 days. A
    // creation time that cannot be parsed leaves accountDays untouched.
    if (auto t = ParseEnigmaTimestamp(*created)) caller.facts.accountDays = (now - *t) / 86400;
  }
  if (auto last = Property(caller, "last_login_timestamp")) {
    caller.lastLogin = ParseEnigmaTimestamp(*last);
  }
  if (auto pointer = Property(caller, "user_file_base_last_viewed")) {
    caller.fileScanPointer = WholeNumber(*pointer);
  }
  caller.newScanAreas = AreaTags(Property(caller, "newscan_area_tags"));
}

}  // namespace

// The order matters: the id found here selects the rows ReadRows loads, and FillFacts derives its
// facts from those. Where names differ only in case, the lowest id is taken, so the same name
// finds the same user each time.
std::optional<EnigmaCaller> FindEnigmaCaller(const EnigmaDatabase& users, std::string_view name,
                                             std::time_t now) {
  EnigmaStatement find(users,
                       "SELECT id, user_name FROM user WHERE user_name = ? COLLATE NOCASE "
                       "ORDER BY id LIMIT 1");
  find.BindText(1, std::string(name));
  if (!find.Step()) return std::nullopt;
  EnigmaCaller caller;
  caller.facts.userId = static_cast<long>(sqlite3_column_int64(find.Handle(), 0));
  find.ColumnText(1, caller.userName);
  ReadRows(users, caller);
  FillFacts(caller, now);
  return caller;
}

std::optional<std::int64_t> EnigmaScanFrom(const EnigmaCaller& caller,
                                           const EnigmaDatabase& files) {
  // The pointer is a file id, so its time has to be looked up in the file database. If that file's
  // row is gone or its time is unreadable, the last login serves instead.
  if (caller.fileScanPointer) {
    if (auto t = EnigmaFileUploadTime(files, *caller.fileScanPointer)) return t;
  }
  return caller.lastLogin;
}

}  // namespace tovran
