// The ARS parser and its test, after the BBS's own reading of the rule.
#include "boards/synchronet/ars.h"

#include <cctype>

namespace tovran::synchronet {
namespace {

// Turns an access rule into a flat list of terms, then tests that list on a caller's facts. The
// parser reads one token at a time, holds NOT and EQUAL marks until a term takes them, and keeps
// brackets as begin and end terms. At text it cannot read it drops the terms and keeps that text,
// which evaluation checks first. Evaluation walks the list from left to right, calls itself for a
// bracketed group, and gives up undecided once a term it reaches needs a fact the caller lacks.
enum class Arg { kNone, kNumber, kLetter, kFlagSet, kDay, kTime, kUser };

// Ties a rule word to the term it makes and to the form of argument that must follow it.
struct Keyword {
  std::string_view word;
  ArsTerm::Kind kind;
  Arg arg;
};

// Words are matched whole, so the order of the entries does not matter. A word that is neither
// here nor one of the connecting words makes the whole rule unreadable. BPS must still be followed
// by a number, although its test ignores it.
constexpr Keyword kKeywords[] = {
    {"LEVEL", ArsTerm::kLevel, Arg::kNumber},     {"AGE", ArsTerm::kAge, Arg::kNumber},
    {"SEX", ArsTerm::kSex, Arg::kLetter},         {"FLAG", ArsTerm::kFlag, Arg::kFlagSet},
    {"EXEMPT", ArsTerm::kExempt, Arg::kLetter},   {"REST", ArsTerm::kRest, Arg::kLetter},
    {"ANSI", ArsTerm::kAnsi, Arg::kNone},         {"SYSOP", ArsTerm::kSysop, Arg::kNone},
    {"GUEST", ArsTerm::kGuest, Arg::kNone},       {"QNODE", ArsTerm::kQnode, Arg::kNone},
    {"DELETED", ArsTerm::kDeleted, Arg::kNone},   {"INACTIVE", ArsTerm::kInactive, Arg::kNone},
    {"USER", ArsTerm::kUser, Arg::kUser},         {"LOGONS", ArsTerm::kLogons, Arg::kNumber},
    {"LASTON", ArsTerm::kLastOn, Arg::kNumber},   {"DAY", ArsTerm::kDay, Arg::kDay},
    {"TIME", ArsTerm::kTime, Arg::kTime},         {"ULS", ArsTerm::kUploads, Arg::kNumber},
    {"ULK", ArsTerm::kUploadK, Arg::kNumber},     {"DLS", ArsTerm::kDownloads, Arg::kNumber},
    {"DLK", ArsTerm::kDownloadK, Arg::kNumber},   {"BPS", ArsTerm::kAlwaysTrue, Arg::kNumber},
    {"UNIX", ArsTerm::kAlwaysTrue, Arg::kNone},   {"LINUX", ArsTerm::kAlwaysTrue, Arg::kNone},
    {"DOS", ArsTerm::kAlwaysTrue, Arg::kNone},    {"LOCAL", ArsTerm::kAlwaysFalse, Arg::kNone},
    {"QUIET", ArsTerm::kAlwaysFalse, Arg::kNone}, {"WIP", ArsTerm::kAlwaysFalse, Arg::kNone},
};

constexpr int kSysopLevel = 90;

// The casts keep characters above 127 from reaching toupper as negative values, which it does not
// accept.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool IsAlpha(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Good for one run over one text. The text is only viewed and must outlive the run, while the
// result holds its own copies.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  ParsedArs Run() {
    while (out_.unreadable.empty() && i_ < s_.size()) Step();
    // A bracket still open at the end spoils the whole rule, not just its tail.
    if (out_.unreadable.empty() && depth_ != 0) Fail(s_.size());
    return out_;
  }

 private:
  // Keeps the text from the failing spot on, or the whole rule when the failure is at its end, so
  // unreadable is never left empty. Filling it also ends the loop in Run.
  void Fail(std::size_t at) {
    out_.unreadable = at < s_.size() ? std::string(s_.substr(at)) : std::string(s_);
    out_.terms.clear();
  }

  // "&" counts as a blank because terms that merely follow each other are already joined by AND.
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '&')) ++i_;
  }

  void Step() {
    char c = s_[i_];
    if (c == ' ' || c == '\t' || c == '&') {
      ++i_;
    } else if (c == '(') {
      // The group takes a pending NOT itself, so "!(LEVEL 50)" negates the group's result and not
      // its first term.
      out_.terms.push_back(Term(ArsTerm::kBegin));
      ++depth_;
      ++i_;
    } else if (c == ')') {
      if (depth_ == 0) return Fail(i_);
      out_.terms.push_back({ArsTerm::kEnd});
      --depth_;
      ++i_;
    } else if (c == '|') {
      out_.terms.push_back({ArsTerm::kOr});
      ++i_;
    } else if (c == '!') {
      not_ = true;
      ++i_;
    } else if (c == '=') {
      equal_ = true;
      ++i_;
    } else if (IsDigit(c)) {
      Argument(ArsTerm::kLevel, Arg::kNumber, i_);  // a bare number is a level
    } else if (IsAlpha(c)) {
      Word();
    } else {
      Fail(i_);
    }
  }

  void Word() {
    // The word ends before a digit, so "LEVEL50" reads as LEVEL with the argument 50.
    std::size_t start = i_;
    while (i_ < s_.size() && (IsAlpha(s_[i_]) || s_[i_] == '_')) ++i_;
    std::string_view word = s_.substr(start, i_ - start);
    if (SameNoCase(word, "AND")) return;
    if (SameNoCase(word, "OR")) return out_.terms.push_back({ArsTerm::kOr});
    if (SameNoCase(word, "NOT")) {
      not_ = true;
      return;
    }
    // TO is a connecting word only after EQUAL or "="; elsewhere it is an unknown word and fails
    // the rule.
    if (SameNoCase(word, "EQUAL") || SameNoCase(word, "EQUALS") ||
        (equal_ && SameNoCase(word, "TO"))) {
      equal_ = true;
      return;
    }
    for (const Keyword& k : kKeywords) {
      if (SameNoCase(word, k.word)) return Argument(k.kind, k.arg, start);
    }
    Fail(start);
  }

  // Hands the pending marks to the new term and clears them, so that they do not leak into the
  // next one.
  ArsTerm Term(ArsTerm::Kind kind) {
    ArsTerm t;
    t.kind = kind;
    t.negated = not_;
    t.equal = equal_;
    not_ = equal_ = false;
    return t;
  }

  // Reads a keyword's argument and adds the finished term. For a bare number, start is the number
  // itself; otherwise it is the keyword, so that a failure reports both the word and its bad
  // argument.
  void Argument(ArsTerm::Kind kind, Arg arg, std::size_t start) {
    if (arg == Arg::kNone) return out_.terms.push_back(Term(kind));
    ArsTerm t;
    t.kind = kind;
    // The set digit must touch the keyword: "FLAG2B" gives number 1 and letter B. Without a digit
    // the number stays 0, the first set.
    if (arg == Arg::kFlagSet && i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '4') {
      t.number = s_[i_++] - '1';
    }
    ReadFlags();
    bool ok = false;
    switch (arg) {
      case Arg::kNumber:
        ok = Number(t.number);
        break;
      case Arg::kLetter:
      case Arg::kFlagSet:
        ok = Letter(t.letter, arg == Arg::kFlagSet || kind != ArsTerm::kSex);
        break;
      case Arg::kDay:
        ok = Day(t.number);
        break;
      case Arg::kTime:
        ok = Time(t.number);
        break;
      case Arg::kUser:
        ok = User(t);
        break;
      case Arg::kNone:
        break;
    }
    if (!ok) return Fail(start);
    // The marks are taken only now because ReadFlags may have added some after the keyword. Only
    // they are copied over, since User may have changed t.kind.
    ArsTerm flags = Term(kind);
    t.negated = flags.negated;
    t.equal = flags.equal;
    out_.terms.push_back(t);
  }

  // "=" and "NOT" may stand between a keyword and its argument.
  void ReadFlags() {
    for (;;) {
      SkipBlanks();
      if (i_ < s_.size() && s_[i_] == '=') {
        equal_ = true;
        ++i_;
      } else if (i_ < s_.size() && s_[i_] == '!') {
        not_ = true;
        ++i_;
      } else if (!FlagWord()) {
        return;
      }
    }
  }

  // "EQUAL", "EQUALS", "EQUAL TO" and "NOT" as words; false (nothing taken) for any other.
  bool FlagWord() {
    // Looks ahead without moving i_, so a word that is no mark, such as a day or a user name, is
    // still there for the argument's own reader.
    std::size_t end = i_;
    while (end < s_.size() && IsAlpha(s_[end])) ++end;
    std::string_view word = s_.substr(i_, end - i_);
    if (SameNoCase(word, "EQUAL") || SameNoCase(word, "EQUALS") ||
        (equal_ && SameNoCase(word, "TO"))) {
      equal_ = true;
    } else if (SameNoCase(word, "NOT")) {
      not_ = true;
    } else {
      return false;
    }
    i_ = end;
    return true;
  }

  bool Number(int& n) {
    if (i_ >= s_.size() || !IsDigit(s_[i_])) return false;
    n = 0;
    while (i_ < s_.size() && IsDigit(s_[i_])) {
      // Stops adding digits once n has seven of them, which keeps it from overflowing: 99999999
      // reads as 9999999.
      if (n < 1000000) n = n * 10 + (s_[i_] - '0');
      ++i_;
    }
    return true;
  }

  // With alphabetOnly the result is sure to be A to Z, which LetterTest needs for its shift. SEX
  // alone takes other characters too, except brackets and "|".
  bool Letter(char& letter, bool alphabetOnly) {
    if (i_ >= s_.size()) return false;
    letter = Upper(s_[i_]);
    if (alphabetOnly && !(letter >= 'A' && letter <= 'Z')) return false;
    ++i_;
    return letter != '(' && letter != ')' && letter != '|';
  }

  bool Day(int& n) {
    if (i_ < s_.size() && IsDigit(s_[i_])) {
      if (!Number(n)) return false;
      if (n > 6) n = 6;  // not past Saturday, as the BBS reads it
      return true;
    }
    // Only the first two letters count, so "SA", "Sat" and "saturday" all give 6.
    std::size_t start = i_;
    while (i_ < s_.size() && IsAlpha(s_[i_])) ++i_;
    std::string_view day = s_.substr(start, i_ - start);
    constexpr std::string_view kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    if (day.size() < 2) return false;
    for (int d = 0; d < 7; ++d) {
      if (SameNoCase(day.substr(0, 2), kDays[d])) {
        n = d;
        return true;
      }
    }
    return false;
  }

  bool Time(int& minutes) {
    int hours = 0, mins = 0;
    if (!Number(hours)) return false;
    if (i_ < s_.size() && s_[i_] == ':') {
      ++i_;
      if (!Number(mins)) return false;
    }
    // "18:30" gives 1110 and a bare "18" gives 1080, the same scale as minuteOfDay.
    minutes = hours * 60 + mins;
    return true;
  }

  bool User(ArsTerm& t) {
    if (i_ < s_.size() && IsDigit(s_[i_])) return Number(t.number);
    std::size_t start = i_;
    while (i_ < s_.size() && std::string_view(" \t()=|&").find(s_[i_]) == std::string_view::npos)
      ++i_;
    if (i_ == start) return false;
    // A name gets a kind of its own, so that Test compares the alias instead of the user number.
    t.kind = ArsTerm::kUserName;
    t.text = std::string(s_.substr(start, i_ - start));
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool not_ = false;
  bool equal_ = false;
  ParsedArs out_;
};

enum class Truth { kFalse, kTrue, kUnknown };

bool AtLeast(bool equal, std::int64_t have, std::int64_t want) {
  return equal ? have == want : have >= want;
}

// With equal the caller must hold this letter and no other. For C the bit is 4: a caller with A
// and C has 5, which passes the plain test and fails the equal one.
bool LetterTest(bool equal, std::uint32_t bits, char letter) {
  std::uint32_t bit = 1u << (letter - 'A');
  return equal ? bits == bit : (bits & bit) != 0;
}

bool SameName(std::string_view a, std::string_view b) {
  return SameNoCase(a, b);
}

// One term's test; nullopt when a fact it needs is missing.
std::optional<bool> Test(const ArsTerm& t, const ArsFacts& f) {
  // The scale turns bytes into whole kilobytes, rounded down: 2047 bytes count as 1, so "ULK 2"
  // fails.
  auto number = [&](const auto& fact, std::int64_t scale = 1) -> std::optional<bool> {
    if (!fact) return std::nullopt;
    return AtLeast(t.equal, static_cast<std::int64_t>(*fact) / scale, t.number);
  };
  auto letters = [&](const std::optional<std::uint32_t>& fact) -> std::optional<bool> {
    if (!fact) return std::nullopt;
    return LetterTest(t.equal, *fact, t.letter);
  };
  auto flag = [](const std::optional<bool>& fact) { return fact; };
  switch (t.kind) {
    case ArsTerm::kLevel:
      return number(f.level);
    case ArsTerm::kAge:
      return number(f.age);
    case ArsTerm::kSex:
      if (!f.sex) return std::nullopt;
      return Upper(*f.sex) == t.letter;
    case ArsTerm::kFlag:
      // The parser sets the number to 0 to 3 only, which keeps this index within the four sets.
      return letters(f.flags[t.number]);
    case ArsTerm::kExempt:
      return letters(f.exempt);
    case ArsTerm::kRest:
      return letters(f.rest);
    case ArsTerm::kAnsi:
      return flag(f.ansi);
    case ArsTerm::kSysop:
      if (!f.level) return std::nullopt;
      return *f.level >= kSysopLevel;
    case ArsTerm::kGuest:
    case ArsTerm::kQnode:
      if (!f.rest) return std::nullopt;
      // Guest and Q are restriction letters: G is bit 6 and Q is bit 16.
      return (*f.rest & (1u << ((t.kind == ArsTerm::kGuest ? 'G' : 'Q') - 'A'))) != 0;
    case ArsTerm::kDeleted:
      return flag(f.deleted);
    case ArsTerm::kInactive:
      return flag(f.inactive);
    case ArsTerm::kUser:
      return number(f.userNumber);
    case ArsTerm::kUserName:
      if (!f.alias) return std::nullopt;
      return SameName(*f.alias, t.text);
    case ArsTerm::kLogons:
      return number(f.logons);
    case ArsTerm::kLastOn:
      if (!f.daysSinceLastOn) return std::nullopt;
      return *f.daysSinceLastOn >= t.number;
    case ArsTerm::kDay:
      return number(f.weekday);
    case ArsTerm::kTime:
      if (!f.minuteOfDay) return std::nullopt;
      return *f.minuteOfDay >= t.number;
    case ArsTerm::kUploads:
      return number(f.uploads);
    case ArsTerm::kUploadK:
      return number(f.uploadBytes, 1024);
    case ArsTerm::kDownloads:
      return number(f.downloads);
    case ArsTerm::kDownloadK:
      return number(f.downloadBytes, 1024);
    case ArsTerm::kAlwaysTrue:
      return true;
    case ArsTerm::kAlwaysFalse:
      return false;
    case ArsTerm::kOr:
    case ArsTerm::kBegin:
    case ArsTerm::kEnd:
      break;
  }
  return std::nullopt;
}

// The index just past the kEnd that closes the group whose kBegin is at begin.
std::size_t PastGroup(const std::vector<ArsTerm>& terms, std::size_t begin) {
  // Needed because Expression may stop in the middle of a group and does not say where. Counting
  // depth skips the ends of inner groups.
  int depth = 0;
  for (std::size_t i = begin; i < terms.size(); ++i) {
    if (terms[i].kind == ArsTerm::kBegin) ++depth;
    if (terms[i].kind == ArsTerm::kEnd && --depth == 0) return i + 1;
  }
  return terms.size();
}

// The BBS's left-to-right test of one level of the rule, from pos to its kEnd.
Truth Expression(const std::vector<ArsTerm>& terms, std::size_t pos, const ArsFacts& facts) {
  bool result = true;
  while (pos < terms.size() && terms[pos].kind != ArsTerm::kEnd) {
    bool orTerm = false;
    if (terms[pos].kind == ArsTerm::kOr) {
      orTerm = true;
      if (++pos >= terms.size()) break;
    }
    // A true result ends the test at an OR, and a false one ends it at a term without OR. In
    // "LEVEL 50 AGE 18 OR FLAG1A" a caller of level 20 is refused at AGE, even when holding flag
    // A.
    if ((result && orTerm) || (!result && !orTerm)) break;
    const ArsTerm& t = terms[pos];
    if (t.kind == ArsTerm::kOr) {
      ++pos;  // two ORs in a row: the second stands alone, as in the BBS's compiled form
      continue;
    }
    if (t.kind == ArsTerm::kEnd) break;
    if (t.kind == ArsTerm::kBegin) {
      Truth inner = Expression(terms, pos + 1, facts);
      // Returned before the negation is applied, so NOT cannot turn a missing fact into a pass.
      // Facts asked for by terms the walk does not reach do not matter.
      if (inner == Truth::kUnknown) return inner;
      result = (inner == Truth::kTrue) != t.negated;
      pos = PastGroup(terms, pos);
      continue;
    }
    std::optional<bool> value = Test(t, facts);
    if (!value) return Truth::kUnknown;
    result = *value != t.negated;
    ++pos;
  }
  return result ? Truth::kTrue : Truth::kFalse;
}

}  // namespace

ParsedArs ParseArs(std::string_view ars) {
  return Parser(ars).Run();
}

ArsAnswer EvaluateArs(const ParsedArs& ars, const ArsFacts& facts) {
  // Must come first: a failed parse leaves no terms, and an empty list would evaluate to true and
  // let everyone in.
  if (!ars.unreadable.empty()) return ArsAnswer::kCannotEvaluate;
  switch (Expression(ars.terms, 0, facts)) {
    case Truth::kTrue:
      return ArsAnswer::kAllow;
    case Truth::kFalse:
      return ArsAnswer::kDeny;
    case Truth::kUnknown:
      break;
  }
  return ArsAnswer::kCannotEvaluate;
}

}  // namespace tovran::synchronet
