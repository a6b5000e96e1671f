// ENiGMA½'s ACS grammar read as its own parser reads it: an AND takes everything to its
// right as its right side (so "A & B | C" is A and (B or C)), adjacent codes are ANDed, "!"
// binds to the next code or group, and the whole text must be used. Three-valued: an
// unknown side decides nothing an "or" or an "and" can decide without it.
#include "boards/enigma/enigma_acs.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace tovran {
namespace {

// What a rule, or a part of one, comes to. Unknown is kept apart from no so that Not cannot turn a
// question the record leaves open into a yes.
enum class Tri { no, yes, unknown };

Tri Not(Tri a) {
  return a == Tri::unknown ? a : (a == Tri::yes ? Tri::no : Tri::yes);
}
// A no on either side settles it. For a caller outside the group, "GM[sysops] & TW80" is no
// although his terminal is unknown; for a member it stays unknown.
Tri And(Tri a, Tri b) {
  if (a == Tri::no || b == Tri::no) return Tri::no;
  return a == Tri::yes && b == Tri::yes ? Tri::yes : Tri::unknown;
}
Tri Or(Tri a, Tri b) {
  if (a == Tri::yes || b == Tri::yes) return Tri::yes;
  return a == Tri::no && b == Tri::no ? Tri::no : Tri::unknown;
}
Tri Of(bool b) {
  return b ? Tri::yes : Tri::no;
}

// An argument as written after a code: either a bracketed list or a run of digits. With neither,
// isList is false and number is absent.
struct Arg {
  bool isList = false;
  std::optional<long> number;  // absent: no argument
  std::vector<std::string> list;
};

// A recursive descent parser that evaluates while it reads, with no tree in between. A method that
// fails to parse puts at_ back where it began, which is what lets its caller try another reading
// from the same place. Checks change nothing, so evaluating a part that is later given up does no
// harm. The text and the facts are only referred to and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view s, const EnigmaFacts& facts) : s_(s), facts_(facts) {}

  // nullopt: the text does not parse.
  std::optional<Tri> Run() {
    Ws();
    auto e = Expr();
    if (!e) return std::nullopt;
    Ws();
    // Text left over makes the whole rule unparsed, even if the part before it said yes.
    if (at_ != s_.size()) return std::nullopt;
    return e;
  }

 private:
  void Ws() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  bool Is(char c) const { return at_ < s_.size() && s_[at_] == c; }

  std::optional<Tri> Expr() {
    std::size_t start = at_;
    auto left = AndExpr();
    if (!left) return std::nullopt;
    std::size_t after = at_;
    Ws();
    if (Is('|')) {
      ++at_;
      Ws();
      if (auto right = Expr()) return Or(*left, *right);
    }
    // When nothing parses after "|", the position goes back to before it. The "|" is then left
    // unread, and Run refuses the text for it.
    at_ = after;
    (void)start;
    return left;
  }
  std::optional<Tri> AndExpr() {
    auto left = NotExpr();
    if (!left) return std::nullopt;
    std::size_t after = at_;
    Ws();
    if (Is('&')) {
      ++at_;
      Ws();
      // The right side is a whole Expr, not just the next code. For user 3, "ID1 & ID2 | ID3" is
      // And(no, Or(no, yes)), which is no; the usual precedence would have said yes.
      if (auto right = Expr()) return And(*left, *right);
      at_ = after;
      Ws();
    }
    std::size_t implicit = at_;
    // Without a "&" the next code is tried as the right side all the same, so "GM[users] ID5"
    // needs both. At the end of the text, a ")" or a "|" nothing parses, and left stands alone.
    if (auto right = Expr()) return And(*left, *right);
    (void)implicit;
    at_ = after;
    return left;
  }
  std::optional<Tri> NotExpr() {
    std::size_t start = at_;
    if (Is('!')) {
      ++at_;
      Ws();
      // Only one Atom is negated: "!ID1 ID2" means not user 1, and user 2. A doubled "!!" does not
      // parse, since Atom takes no "!".
      if (auto a = Atom()) return Not(*a);
      at_ = start;
      return std::nullopt;
    }
    return Atom();
  }
  std::optional<Tri> Atom() {
    std::size_t start = at_;
    if (at_ + 1 < s_.size() && IsUpper(s_[at_]) && IsUpper(s_[at_ + 1])) {
      std::string code(s_.substr(at_, 2));
      at_ += 2;
      auto arg = ReadArg();
      // A code whose bracketed list is malformed does not parse at all; a code with no argument
      // does.
      if (!arg) {
        at_ = start;
        return std::nullopt;
      }
      return Check(code, *arg);
    }
    if (Is('(')) {
      ++at_;
      Ws();
      auto inner = Expr();
      Ws();
      if (inner && Is(')')) {
        ++at_;
        return inner;
      }
    }
    at_ = start;
    return std::nullopt;
  }
  static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
  static bool IsArgChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '+';
  }
  // Fails only for a bad list. Each item needs at least one character and spaces may stand only
  // after an item or a comma, so "[]", "[a,]" and "[ a]" are refused.
  std::optional<Arg> ReadArg() {
    Arg arg;
    if (Is('[')) {
      std::size_t start = at_;
      ++at_;
      arg.isList = true;
      for (;;) {
        std::size_t word = at_;
        while (at_ < s_.size() && IsArgChar(s_[at_])) ++at_;
        if (at_ == word) {
          at_ = start;
          return std::nullopt;
        }
        arg.list.emplace_back(s_.substr(word, at_ - word));
        Ws();
        if (Is(',')) {
          ++at_;
          Ws();
          continue;
        }
        if (Is(']')) {
          ++at_;
          return arg;
        }
        at_ = start;
        return std::nullopt;
      }
    }
    std::size_t digits = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    if (at_ > digits)
      arg.number = std::strtol(std::string(s_.substr(digits, at_ - digits)).c_str(), nullptr, 10);
    return arg;
  }

  // A code's numeric argument: a number, none (taken as 0, as JavaScript compares null), or
  // a one-item list of digits.
  static std::optional<long> Number(const Arg& arg) {
    if (!arg.isList) return arg.number.value_or(0);
    if (arg.list.size() != 1) return std::nullopt;
    char* end = nullptr;
    long n = std::strtol(arg.list[0].c_str(), &end, 10);
    // The item must be digits to its end: "[5]" gives 5, while "[5a]" gives no number and AtLeast
    // then answers no.
    if (*end != '\0') return std::nullopt;
    return n;
  }
  // Unlike Number, a missing argument gives an empty list here and not 0. So a bare "ID" matches
  // nobody, while a bare "NC" asks for at least 0 logins.
  static std::vector<long> Numbers(const Arg& arg) {
    std::vector<long> out;
    if (!arg.isList) {
      if (arg.number) out.push_back(*arg.number);
      return out;
    }
    for (const auto& item : arg.list) out.push_back(std::strtol(item.c_str(), nullptr, 10));
    return out;
  }
  // A property without a row counts as 0. Reading stops at the first character that is not part of
  // a whole number, so "12.0" is 12.
  long Property(const char* name) const {
    auto it = facts_.properties.find(name);
    return it == facts_.properties.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
  }
  Tri AtLeast(const Arg& arg, long have) const {
    auto n = Number(arg);
    return n ? Of(have >= *n) : Tri::no;
  }
  // A ratio is a whole percentage, rounded down: 3 uploads to 8 downloads is 300 / 8 = 37, which
  // passes NR37 and fails NR38. With a zero denominator it is 0, however large the numerator.
  Tri Ratio(const Arg& arg, long num, long den) const {
    return AtLeast(arg, den == 0 ? 0 : num * 100 / den);
  }
  static Tri OneOf(const std::vector<long>& wanted, long have) {
    for (long w : wanted)
      if (w == have) return Tri::yes;
    return Tri::no;
  }

  Tri Check(const std::string& code, const Arg& arg) const {
    if (code == "GM") {
      if (!arg.isList) return Tri::no;
      for (const auto& g : arg.list)
        if (facts_.groups.count(g)) return Tri::yes;
      return Tri::no;
    }
    if (code == "ID") return OneOf(Numbers(arg), facts_.userId);
    if (code == "AS") return OneOf(Numbers(arg), Property("account_status"));
    // No known age is a no, not an unknown: even AG0 then fails, and "!AG18" passes.
    if (code == "AG") return facts_.age ? AtLeast(arg, *facts_.age) : Tri::no;
    if (code == "NC") return AtLeast(arg, Property("login_count"));
    if (code == "NP") return AtLeast(arg, Property("post_count"));
    if (code == "UP") return AtLeast(arg, Property("ul_total_count"));
    if (code == "DL") return AtLeast(arg, Property("dl_total_count"));
    if (code == "BU") return AtLeast(arg, Property("ul_total_bytes"));
    if (code == "BD") return AtLeast(arg, Property("dl_total_bytes"));
    if (code == "AC") return AtLeast(arg, Property("achievement_total_count"));
    if (code == "AP") return AtLeast(arg, Property("achievement_total_points"));
    if (code == "NR") return Ratio(arg, Property("ul_total_count"), Property("dl_total_count"));
    if (code == "KR") return Ratio(arg, Property("ul_total_bytes"), Property("dl_total_bytes"));
    if (code == "PC") return Ratio(arg, Property("post_count"), Property("login_count"));
    if (code == "AA") return facts_.accountDays ? AtLeast(arg, *facts_.accountDays) : Tri::no;
    if (code == "WD") return OneOf(Numbers(arg), facts_.weekday);
    if (code == "MM") return AtLeast(arg, facts_.minutesPastMidnight);
    // Takes exactly a property's name and its value, compared as text: "1" does not match a stored
    // "1.0".
    if (code == "PV") {
      if (!arg.isList || arg.list.size() != 2) return Tri::no;
      auto it = facts_.properties.find(arg.list[0]);
      return Of(it != facts_.properties.end() && it->second == arg.list[1]);
    }
    if (code == "ML") return Tri::no;  // ENiGMA½ answers no to it
    // The connection, the terminal, the node, the session's login and the services running.
    static const char* const kSession[] = {"LC", "SC", "EC", "TH", "TW", "TT",
                                           "TM", "NN", "AF", "AR", "SE", "AE"};
    // Unknown here survives a "!" in front of it, so "!TW80" is no more decided than "TW80".
    for (const char* s : kSession)
      if (code == s) return Tri::unknown;
    return Tri::no;  // a code ENiGMA½ does not know fails its check
  }

  std::string_view s_;
  std::size_t at_ = 0;
  const EnigmaFacts& facts_;
};

}  // namespace

// A rule that does not parse, an empty one included, is denied just as a plain no is. Only a rule
// whose final result is still open becomes cannotEvaluate.
AccessAnswer EnigmaAcsCheck(std::string_view acs, const EnigmaFacts& facts) {
  auto result = Parser(acs, facts).Run();
  if (!result || *result == Tri::no) return AccessAnswer::deny;
  return *result == Tri::yes ? AccessAnswer::allow : AccessAnswer::cannotEvaluate;
}

}  // namespace tovran
