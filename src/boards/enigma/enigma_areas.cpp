// The area list: config members taken in file order, then sorted stably.
#include "boards/enigma/enigma_areas.h"

#include <algorithm>
#include <optional>

#include "boards/enigma/enigma_acs.h"

namespace tovran {
namespace {

bool Internal(const std::string& tag) {
  return tag == "system_message_attachment" || tag == "system_temporary_download";
}

// The whole text has to be a number: "10a" stops stod after 2 of 3 characters and gives none. Text
// that is no number, or one out of range, makes stod throw, which also gives none.
std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  try {
    double value = std::stod(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Folds ASCII letters only; the bytes of longer UTF-8 characters pass unchanged.
char Folded(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Natural order: digit runs compared as numbers, letters without regard to case.
int NaturalCompare(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      std::string x = a.substr(i, ei - i), y = b.substr(j, ej - j);
      // Leading zeros go first; a run of nothing but zeros finds no other digit, and min then
      // makes erase take it all, so "000" equals "0".
      x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
      // With the zeros gone, the longer run is the larger number: "9" comes before "10". Nothing
      // is converted, so a run of any length compares without overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const char x = Folded(a[i]), y = Folded(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one text runs out first, the shorter comes first: "Games" before "Games 2".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Sort values "2" and "10" compare as numbers. If either is not a number both go by natural order,
// where an area without a sort value puts its name against the other's sort value.
bool SortsBefore(const EnigmaConfiguredArea& a, const EnigmaConfiguredArea& b) {
  const auto x = Number(a.sort), y = Number(b.sort);
  if (x && y) return *x < *y;
  return NaturalCompare(a.sort.empty() ? a.name : a.sort, b.sort.empty() ? b.name : b.sort) < 0;
}

std::string TextOf(const HjsonValue* value) {
  if (!value || value->kind == HjsonValue::Kind::null) return "";
  return value->text;
}

}  // namespace

std::vector<EnigmaConfiguredArea> EnigmaAreasOf(const HjsonValue& config) {
  std::vector<EnigmaConfiguredArea> areas;
  const HjsonValue* fileBase = config.Find("fileBase");
  const HjsonValue* members = fileBase ? fileBase->Find("areas") : nullptr;
  // A config without fileBase.areas, or with something other than an object there, gives an empty
  // list and no error.
  if (!members || !members->IsObject()) return areas;
  for (const auto& [tag, area] : members->members) {
    if (Internal(tag) || !area.IsObject()) continue;
    EnigmaConfiguredArea item;
    item.tag = tag;
    item.name = TextOf(area.Find("name"));
    if (item.name.empty()) item.name = tag;
    item.sort = TextOf(area.Find("sort"));
    const HjsonValue* acs = area.Find("acs");
    const HjsonValue* read = acs && acs->IsObject() ? acs->Find("read") : nullptr;
    // The default stands in only where there is no "read" member. One that is there but null gives
    // an empty rule, which EnigmaAcsCheck denies.
    item.readAcs = read ? TextOf(read) : std::string(kEnigmaDefaultReadAcs);
    // A later key of the same tag replaces the earlier one, as a JavaScript object does.
    auto same = std::find_if(areas.begin(), areas.end(),
                             [&](const EnigmaConfiguredArea& a) { return a.tag == tag; });
    if (same != areas.end()) areas.erase(same);
    areas.push_back(std::move(item));
  }
  std::stable_sort(areas.begin(), areas.end(), SortsBefore);
  return areas;
}

}  // namespace tovran
