// The access condition evaluator. It works by rewriting: every condition becomes "^" (true)
// or "%" (false), then the results are folded group by group, innermost parentheses first;
// the text holds when no "%" is left.
#include "boards/renegade/acs.h"

#include <string>

#include "run/records.h"
#include "util/ascii.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr char kTrue = '^';
constexpr char kFalse = '%';

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsResult(char c) {
  return c == kTrue || c == kFalse;
}

// Letters whose argument is the one character after them, whatever it is.
bool TakesOneCharacter(char c) {
  return c == 'C' || c == 'E' || c == 'F' || c == 'G' || c == 'R' || c == 'V' || c == 'X';
}

// The member of the user's flags that condition R names by a character; -1 for none.
int RestrictionMember(char a) {
  switch (a) {
    case 'L':
      return 0;
    case 'C':
      return 1;
    case 'V':
      return 2;
    case 'U':
      return 3;
    case 'A':
      return 4;
    case '*':
      return 5;
    case 'P':
      return 6;
    case 'E':
      return 7;
    case 'K':
      return 8;
    case 'M':
      return 9;
    case '1':
      return 20;
    case '2':
      return 21;
    case '3':
      return 22;
    case '4':
      return 23;
    default:
      return -1;
  }
}

// The letter flags hold the characters 64 to 95, "A" being bit 1 of the first byte.
bool HasLetterFlag(const UserRecord& user, char a) {
  int code = static_cast<unsigned char>(a) - 64;
  if (code < 0 || code >= 32) return false;
  return SetHas(user.letterFlags, static_cast<unsigned>(code));
}

bool Evaluate(Door& door, char letter, std::string_view argument) {
  const DoorState& s = door.state;
  const UserRecord& user = s.CallerRecord;
  const auto n = static_cast<std::int16_t>(TextToInt(argument));
  const char a = argument.empty() ? '\0' : AsciiUpper(argument[0]);
  switch (letter) {
    case 'A':
      return AgeInYears(user.birthDate.View(), s.Today.View()) >= n;
    case 'B': {
      std::string hundreds(argument);
      hundreds.append("00");
      return std::int32_t{s.ConnectRate} >= TextToInt(hundreds);
    }
    case 'C':
      return a == user.conference;
    case 'D':
      return user.dsl >= n;
    case 'E': {
      bool memberR = SetHas(user.flags2, 8);
      bool memberA = SetHas(user.flags, 15);
      bool memberV = SetHas(user.flags, 12);
      return (a == 'R' && memberR) || (a == 'A' && memberA) || (a == 'V' && memberV) ||
             (a == 'N' && !memberR && !memberA && !memberV);
    }
    case 'F':
      return HasLetterFlag(user, a);
    case 'G':
      return a == user.acsG;
    case 'J':
      return SetHas(user.flags, 14);
    case 'K':
      return user.acsK == n;
    case 'L':
      return user.acsL == n;
    case 'P': {
      // 32-bit arithmetic, wrapping as the BBS's own does.
      auto balance = static_cast<std::int32_t>(static_cast<std::uint32_t>(user.credits) -
                                               static_cast<std::uint32_t>(user.debits));
      return balance >= n;
    }
    case 'R': {
      int member = RestrictionMember(a);
      return member >= 0 && SetHas(user.flags, static_cast<unsigned>(member));
    }
    case 'S':
      return user.sl >= n;
    case 'T':
      return user.acsT >= n;
    case 'U':
      return s.UserNumber == n;
    case 'V':
      return user.sl > s.System.acsVSl || user.dsl > s.System.acsVDsl;
    case 'X':
      return n >= user.acsX;
    case 'Y': {
      TimeOfDay now = door.platform.clock->Time();
      int hour = now.hour > 12 ? now.hour - 12 : now.hour;
      return hour * 60 + now.minute >= n;
    }
    default:
      // H, I, M, N, O, Q, W and Z name no condition.
      return false;
  }
}

// Step one: every condition replaced by its result. Positions are 1-based, as the rewriting
// is described; at(i) is character i.
void ReplaceConditions(Door& door, std::string& s) {
  auto at = [&s](std::size_t i) { return s[i - 1]; };
  std::size_t i = 0;
  while (i < s.size()) {
    ++i;
    char c = at(i);
    if (!IsLetter(c) || i == s.size()) continue;
    std::size_t start = i;
    bool negated = i > 1 && at(i - 1) == '!';
    if (negated) start = i - 1;
    std::size_t argumentStart = i + 1;
    if (TakesOneCharacter(c)) {
      ++i;
    } else {
      while (i < s.size() && IsDigit(at(i + 1))) ++i;
    }
    std::string_view argument(s.data() + argumentStart - 1, i + 1 - argumentStart);
    bool result = Evaluate(door, c, argument);
    if (negated) result = !result;
    s.replace(start - 1, i - start + 1, 1, result ? kTrue : kFalse);
    i = start;
  }
}

// While the pair occurs, deletes one of its two characters (eraseOffset 0 or 1) at its first
// occurrence.
void Collapse(std::string& g, std::string_view pair, std::size_t eraseOffset) {
  for (std::size_t p = g.find(pair); p != std::string::npos; p = g.find(pair)) {
    g.erase(p + eraseOffset, 1);
  }
}

// One group's results combined: "|" first, then the implicit AND.
void FoldGroup(std::string& g) {
  for (std::size_t p = g.find('|'); p != std::string::npos; p = g.find('|')) {
    if (p >= 1 && p + 1 < g.size() && IsResult(g[p - 1]) && IsResult(g[p + 1])) {
      char either = (g[p - 1] == kTrue || g[p + 1] == kTrue) ? kTrue : kFalse;
      g.replace(p - 1, 3, 1, either);
    } else {
      g.erase(p, 1);
    }
  }
  Collapse(g, "%%", 0);
  Collapse(g, "^^", 0);
  Collapse(g, "%^", 1);  // the "^" goes, the "%" stays
  Collapse(g, "^%", 0);
}

}  // namespace

bool CheckAcs(Door& door, std::string_view text) {
  std::string s = UpperText(text.substr(0, 255));
  ReplaceConditions(door, s);
  s = "(" + s + ")";
  for (std::size_t p = s.find('&'); p != std::string::npos; p = s.find('&')) s.erase(p, 1);
  Collapse(s, "^^", 0);
  // Positions below are 1-based; open survives from one round to the next, for a ")" that has
  // no "(" before it.
  std::size_t open = 1;
  while (s.find('(') != std::string::npos) {
    std::size_t closeAt = s.find(')');
    std::size_t close = closeAt == std::string::npos ? s.size() + 1 : closeAt + 1;
    std::size_t lastOpen = close >= 2 ? s.rfind('(', close - 2) : std::string::npos;
    if (lastOpen != std::string::npos) open = lastOpen + 1;
    if (open > close) open = close;
    std::string g = close > open + 1 ? s.substr(open, close - open - 1) : std::string();
    FoldGroup(g);
    std::size_t removeCount = (close <= s.size() ? close : s.size()) - open + 1;
    s.replace(open - 1, removeCount, g);
  }
  return s.find(kFalse) == std::string::npos;
}

}  // namespace tovran
