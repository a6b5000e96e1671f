// A small recursive-descent reader of WWIV's ACS expressions: || below &&, ! and parentheses,
// comparisons of user attributes with numbers, 'c' letters, "texts" and true/false. An AR or
// DAR compared with a letter asks whether the caller holds that flag.
#include "boards/wwiv/wwiv_access.h"

#include <cctype>
#include <optional>
#include <string>

namespace tovran {
namespace {

// kind tells which member counts: s for text, n for the others. flag is a single truth value,
// flags a word of letter bits, and Compare treats them differently.
struct Value {
  enum Kind { number, flag, text, flags } kind = number;
  long n = 0;  // number, flag (0/1), flags (the user's AR word)
  std::string s;
};

// WwivDirectoryAccess catches it and answers cannotEvaluate, so no half-read expression yields
// allow or deny.
class Unknown {};  // thrown when a fact or the syntax is beyond the door

// Evaluates while reading, with no tree: Or calls And, And calls Unary, Unary calls Operand, and
// each moves at_ forward past what it used. The text and the user record are only referred to and
// must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const WwivUserRecord& user, WwivDay today)
      : text_(text), user_(user), today_(today) {}

  bool Run() {
    bool result = Or();
    Blanks();
    // Left-over text, such as the ")" in "true )", makes the whole expression unknown.
    if (at_ != text_.size()) throw Unknown();
    return result;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Blanks are skipped even when the token is then not there. at_ stays within the text, so substr
  // at its end yields an empty view.
  bool Take(std::string_view token) {
    Blanks();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  bool Or() {
    bool left = And();
    while (Take("||")) left = And() || left;  // both sides read, so a bad right side shows
    return left;
  }
  // Unary() stands before left for the same reason as in Or: a short-circuit would leave the right
  // side unread and at_ in front of it.
  bool And() {
    bool left = Unary();
    while (Take("&&")) left = Unary() && left;
    return left;
  }
  bool Unary() {
    if (Take("!")) {
      if (text_.substr(at_, 1) == "=") throw Unknown();
      // The ! covers a whole comparison: with sl 10, "!user.sl >= 20" is !(10 >= 20), true.
      return !Unary();
    }
    if (Take("(")) {
      bool inner = Or();
      if (!Take(")")) throw Unknown();
      return inner;
    }
    Value left = Operand();
    Blanks();
    // Two-character operators come first; were ">" tried before ">=", the "=" would be left for
    // Operand, which throws on it.
    for (std::string_view op : {"==", "!=", ">=", "<=", ">", "<"}) {
      if (Take(op)) return Compare(left, op, Operand());
    }
    // Standing alone, only a flag is a condition; "user.sl" without a comparison is unknown.
    if (left.kind != Value::flag) throw Unknown();
    return left.n != 0;
  }
  Value Operand() {
    Blanks();
    if (at_ >= text_.size()) throw Unknown();
    char c = text_[at_];
    if (c == '\'' || c == '"') {
      std::size_t end = text_.find(c, at_ + 1);
      if (end == std::string_view::npos) throw Unknown();
      Value v{Value::text, 0, std::string(text_.substr(at_ + 1, end - at_ - 1))};
      at_ = end + 1;
      return v;
    }
    std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '.' || text_[at_] == '_'))
      ++at_;
    std::string word(text_.substr(start, at_ - start));
    if (word.empty()) throw Unknown();
    if (std::isdigit(static_cast<unsigned char>(word[0]))) {
      for (char d : word)
        if (!std::isdigit(static_cast<unsigned char>(d))) throw Unknown();
      return Value{Value::number, std::stol(word), {}};
    }
    if (word == "true" || word == "false") return Value{Value::flag, word == "true", {}};
    return Attribute(word);
  }
  Value Attribute(const std::string& name) {
    if (name == "user.sl") return Value{Value::number, user_.sl, {}};
    if (name == "user.dsl") return Value{Value::number, user_.dsl, {}};
    if (name == "user.age") {
      int age = WwivAge(user_, today_);
      // Without this, -1 would satisfy "user.age < 18" for a caller with no usable birth date.
      if (age < 0) throw Unknown();
      return Value{Value::number, age, {}};
    }
    if (name == "user.ar") return Value{Value::flags, user_.ar, {}};
    if (name == "user.dar") return Value{Value::flags, user_.dar, {}};
    if (name == "user.sysop") return Value{Value::flag, user_.sl == 255, {}};
    if (name == "user.registered") return Value{Value::flag, user_.regnum != 0, {}};
    if (name == "user.regnum") return Value{Value::number, static_cast<long>(user_.regnum), {}};
    if (name == "user.name") return Value{Value::text, 0, user_.name};
    // cosysop, validated and the rest need WWIV's tables or the session.
    throw Unknown();
  }
  // "AC" gives 1 | 4 = 5 and "P" gives 32768; empty text gives 0.
  static long LetterWord(const std::string& letters) {
    long word = 0;
    for (char c : letters) {
      char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (up < 'A' || up > 'P') throw Unknown();
      word |= 1L << (up - 'A');
    }
    return word;
  }
  static bool Compare(const Value& a, std::string_view op, const Value& b) {
    if (a.kind == Value::flags || b.kind == Value::flags) {
      const Value& user = a.kind == Value::flags ? a : b;
      const Value& other = a.kind == Value::flags ? b : a;
      if (other.kind != Value::text || (op != "==" && op != "!=")) throw Unknown();
      long wanted = LetterWord(other.s);
      // One shared letter is enough: ar 4 (C) against "AC" (5) holds. Empty text holds for
      // everyone, so != with it is false for everyone.
      bool holds = wanted == 0 || (user.n & wanted) != 0;
      return op == "==" ? holds : !holds;
    }
    if (a.kind == Value::text || b.kind == Value::text) {
      if (a.kind != b.kind || (op != "==" && op != "!=")) throw Unknown();
      // Equality of the texts must agree with op being ==, so != gives the opposite. Case counts.
      return (a.s == b.s) == (op == "==");
    }
    if (op == "==") return a.n == b.n;
    if (op == "!=") return a.n != b.n;
    if (op == ">=") return a.n >= b.n;
    if (op == "<=") return a.n <= b.n;
    if (op == ">") return a.n > b.n;
    return a.n < b.n;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  const WwivUserRecord& user_;
  WwivDay today_;
};

}  // namespace

int WwivAge(const WwivUserRecord& user, WwivDay today) {
  if (user.birthMonth < 1 || user.birthMonth > 12 || user.birthDay < 1 || user.birthDay > 31)
    return -1;
  // birthYear counts from 1900: 80 with a birthday on June 1 gives 44 on 2024-05-10, and the test
  // below takes it to 43.
  int years = today.year - (1900 + user.birthYear);
  if (today.month < user.birthMonth ||
      (today.month == user.birthMonth && today.day < user.birthDay))
    --years;
  return years < 0 ? -1 : years;
}

AccessAnswer WwivDirectoryAccess(std::string_view acs, const WwivUserRecord& user, WwivDay today) {
  // Only spaces and tabs count as empty here; a lone newline goes to the parser, which finds no
  // operand, and ends as cannotEvaluate.
  std::size_t first = acs.find_first_not_of(" \t");
  if (first == std::string_view::npos) return AccessAnswer::allow;
  try {
    return Parser(acs, user, today).Run() ? AccessAnswer::allow : AccessAnswer::deny;
  } catch (const Unknown&) {
    return AccessAnswer::cannotEvaluate;
  }
}

}  // namespace tovran
