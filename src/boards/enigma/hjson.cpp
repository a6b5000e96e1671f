// HJSON read by recursive descent over the text; a quoteless value that is exactly a number,
// true, false or null is that, anything else to the end of its line is a text.
#include "boards/enigma/hjson.h"

#include <cctype>

namespace tovran {
namespace {

// Turns a text into a tree of HjsonValue in one forward pass and looks members up by key. The
// parsing methods share the cursor at_: a reader starts on the first character of its part and
// leaves at_ behind what it took. Members and Value call each other for nested objects and lists,
// and Value picks the reader for a text or a literal by the first characters. Skip has to run
// before Key or Value, since neither passes over blanks itself. Errors go through Fail, which
// throws, so no half-read tree is returned.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  HjsonValue Root() {
    Skip();
    HjsonValue root;
    if (Peek() == '{') {
      root = Value();
    } else {
      root = Members(false);  // a root object may leave out its braces
    }
    Skip();
    // Only a braced root can leave text here: without braces Members reads until the text ends, so
    // an empty text gives an object with no members.
    if (at_ < s_.size()) Fail("text after the end");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    std::size_t line = 1;
    // The line is counted only when an error is raised, from the line ends before at_, so normal
    // reading keeps no line number.
    for (std::size_t i = 0; i < at_ && i < s_.size(); ++i)
      if (s_[i] == '\n') ++line;
    throw HjsonError(what, line);
  }
  char Peek(std::size_t ahead = 0) const {
    // Past the end this answers '\0', so callers can compare characters without a bounds check;
    // loops that must tell the end from a real NUL test at_ itself.
    return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0';
  }
  // Blanks, line ends and comments.
  void Skip() {
    while (at_ < s_.size()) {
      char c = s_[at_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else if (c == '#' || (c == '/' && Peek(1) == '/')) {
        while (at_ < s_.size() && s_[at_] != '\n') ++at_;
      } else if (c == '/' && Peek(1) == '*') {
        std::size_t end = s_.find("*/", at_ + 2);
        if (end == std::string_view::npos) Fail("a comment that is never closed");
        at_ = end + 2;
      } else {
        return;
      }
    }
  }
  // Blanks on this line only, then an optional comma.
  void SkipSeparator() {
    // Skip crosses line ends, so the comma may stand on a later line. Only one is taken: after a
    // second, Key or Value finds a comma where its part should begin and fails.
    Skip();
    if (Peek() == ',') {
      ++at_;
      Skip();
    }
  }

  HjsonValue Members(bool braced) {
    HjsonValue object;
    object.kind = HjsonValue::Kind::object;
    for (;;) {
      Skip();
      if (braced && Peek() == '}') {
        ++at_;
        return object;
      }
      if (at_ >= s_.size()) {
        if (braced) Fail("an object that is never closed");
        // The end of the text closes only the root without braces.
        return object;
      }
      std::string key = Key();
      Skip();
      if (Peek() != ':') Fail("no \":\" after the key " + key);
      ++at_;
      Skip();
      HjsonValue value = Value();
      // A repeated key is appended like any other; Find settles which one counts.
      object.members.emplace_back(std::move(key), std::move(value));
      SkipSeparator();
    }
  }
  std::string Key() {
    char c = Peek();
    if (c == '"' || c == '\'') return Quoted(c);
    std::size_t start = at_;
    while (at_ < s_.size()) {
      char k = s_[at_];
      if (k == ':' || k == ' ' || k == '\t' || k == '\r' || k == '\n' || k == ',' || k == '{' ||
          k == '}' || k == '[' || k == ']')
        break;
      ++at_;
    }
    // An empty key must fail: a stray "}" or "," stops the loop at once, and Members would
    // otherwise go on with no key read.
    if (at_ == start) Fail("a key was expected");
    return std::string(s_.substr(start, at_ - start));
  }

  HjsonValue Value() {
    char c = Peek();
    HjsonValue v;
    if (c == '{') {
      ++at_;
      return Members(true);
    }
    if (c == '[') {
      ++at_;
      v.kind = HjsonValue::Kind::array;
      for (;;) {
        Skip();
        if (Peek() == ']') {
          ++at_;
          return v;
        }
        if (at_ >= s_.size()) Fail("a list that is never closed");
        v.items.push_back(Value());
        SkipSeparator();
      }
    }
    // Tested before the single quote below, which would read the first two quotes as an empty text
    // and leave the third behind.
    if (c == '\'' && Peek(1) == '\'' && Peek(2) == '\'') return MultiLine();
    if (c == '"' || c == '\'') {
      v.kind = HjsonValue::Kind::text;
      v.text = Quoted(c);
      return v;
    }
    if (c == '\0') Fail("a value was expected");
    // These marks cannot begin a quoteless text, so "a: }" is an error and not a text of "}".
    if (c == ',' || c == ':' || c == ']' || c == '}') Fail("a value was expected");
    return Quoteless();
  }

  HjsonValue Quoteless() {
    std::size_t start = at_;
    std::size_t end = s_.find('\n', at_);
    if (end == std::string_view::npos) end = s_.size();
    std::string_view line = s_.substr(start, end - start);
    // A literal may be followed by a comma, a closing bracket or a comment on its line.
    std::size_t literalEnd = 0;
    while (literalEnd < line.size() &&
           std::string_view(",]} \t\r#").find(line[literalEnd]) == std::string_view::npos &&
           !(line[literalEnd] == '/' && literalEnd + 1 < line.size() &&
             (line[literalEnd + 1] == '/' || line[literalEnd + 1] == '*')))
      ++literalEnd;
    std::string_view word = line.substr(0, literalEnd);
    std::string_view rest = line.substr(literalEnd);
    std::size_t restStart = rest.find_first_not_of(" \t\r");
    // A literal counts only if nothing but blanks, or one of these marks, follows it. In "5, b: 2"
    // the word is "5" and a comma follows, so it is a number; in "5 apples" an "a" follows, so the
    // whole line is a text.
    bool endsHere = restStart == std::string_view::npos ||
                    std::string_view(",]}#/").find(rest[restStart]) != std::string_view::npos;
    HjsonValue v;
    if (endsHere && (word == "true" || word == "false")) {
      v.kind = HjsonValue::Kind::boolean;
    } else if (endsHere && word == "null") {
      v.kind = HjsonValue::Kind::null;
    } else if (endsHere && IsNumber(word)) {
      v.kind = HjsonValue::Kind::number;
    } else {
      std::size_t last = line.find_last_not_of(" \t\r");
      v.kind = HjsonValue::Kind::text;
      // The whole line is taken, commas, brackets and "#" included; only blanks and a CR at its
      // end are dropped.
      v.text = std::string(line.substr(0, last + 1));
      at_ = end;
      return v;
    }
    v.text = std::string(word);
    // The cursor stops right behind the word, so that the comma, bracket or comment after it is
    // left to the caller's loop.
    at_ = start + literalEnd;
    return v;
  }
  // Digits are required before the point, after it and in the exponent: "-1.5e3" passes, while
  // "1.", ".5" and "+1" fail and become texts. The last test refuses anything left over, as in
  // "1.5.2".
  static bool IsNumber(std::string_view w) {
    std::size_t i = 0;
    if (i < w.size() && w[i] == '-') ++i;
    std::size_t digits = i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    if (i == digits) return false;
    if (i < w.size() && w[i] == '.') {
      std::size_t fraction = ++i;
      while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
      if (i == fraction) return false;
    }
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
      ++i;
      if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
      std::size_t exponent = i;
      while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
      if (i == exponent) return false;
    }
    return i == w.size();
  }

  std::string Quoted(char quote) {
    ++at_;
    std::string out;
    while (at_ < s_.size()) {
      char c = s_[at_++];
      if (c == quote) return out;
      if (c == '\n') Fail("a quoted text that runs past its line");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the very last character has nothing to escape, so it ends in the failure
      // below.
      if (at_ >= s_.size()) break;
      char e = s_[at_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          AppendUnicode(out);
          break;
        default:
          out += e;
          break;  // \" \' \\ \/
      }
    }
    Fail("a quoted text that is never closed");
  }
  void AppendUnicode(std::string& out) {
    unsigned code = Hex4();
    if (code >= 0xD800 && code < 0xDC00 && Peek() == '\\' && Peek(1) == 'u') {
      at_ += 2;
      unsigned low = Hex4();
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  unsigned Hex4() {
    // Checked once for all four digits, so the loop can read without a bounds check.
    if (at_ + 4 > s_.size()) Fail("a short \\u escape");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char h = s_[at_++];
      code <<= 4;
      if (h >= '0' && h <= '9')
        code |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        code |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        code |= static_cast<unsigned>(h - 'A' + 10);
      else
        Fail("a bad \\u escape");
    }
    return code;
  }

  // '''text''': the indent of the opening quotes is taken off each line; the line end after
  // the opening quotes and the one before the closing quotes are not part of the text.
  HjsonValue MultiLine() {
    std::size_t lineStart = s_.rfind('\n', at_ == 0 ? 0 : at_ - 1);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    // The indent is the column of the opening quotes, so a key in front of them on the same line
    // counts towards it.
    std::size_t indent = at_ - lineStart;
    at_ += 3;
    std::size_t end = s_.find("'''", at_);
    if (end == std::string_view::npos) Fail("a ''' text that is never closed");
    std::string_view body = s_.substr(at_, end - at_);
    at_ = end + 3;
    // The first line goes only if it is blank; text right after the opening quotes stays.
    std::size_t firstBreak = body.find_first_not_of(" \t\r");
    if (firstBreak != std::string_view::npos && body[firstBreak] == '\n')
      body.remove_prefix(firstBreak + 1);
    std::string out;
    std::size_t pos = 0;
    // The test allows pos to equal the size, so a body that ends in a line end still yields its
    // last, empty line.
    while (pos <= body.size()) {
      std::size_t nl = body.find('\n', pos);
      std::string_view line = body.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
      // Only blanks are cut, at most indent of them, a tab counting as one. With an indent of 4, a
      // line with 6 spaces keeps 2, and one with 2 loses both but none of its text.
      std::size_t cut = 0;
      while (cut < indent && cut < line.size() && (line[cut] == ' ' || line[cut] == '\t')) ++cut;
      line.remove_prefix(cut);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      out += line;
      if (nl == std::string_view::npos) break;
      out += '\n';
      pos = nl + 1;
    }
    // Drops the last line end and the blanks in front of the closing quotes: "a", LF, "b", LF and
    // two spaces become "a", LF, "b". One line end goes at most, so an empty line before it
    // survives.
    std::size_t lastBreak = out.find_last_not_of(" \t");
    if (lastBreak != std::string::npos && out[lastBreak] == '\n')
      out.erase(lastBreak);
    else if (lastBreak == std::string::npos)
      out.clear();
    HjsonValue v;
    v.kind = HjsonValue::Kind::text;
    v.text = std::move(out);
    return v;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace

// The scan runs to the end so that a later member replaces an earlier match. The pointer is into
// members and holds only while that vector is unchanged.
const HjsonValue* HjsonValue::Find(std::string_view key) const {
  const HjsonValue* found = nullptr;
  for (const auto& [name, value] : members)
    if (name == key) found = &value;
  return found;
}

// The values own copies of their characters, so the text need only live for the call. Bad input
// throws HjsonError.
HjsonValue ParseHjson(std::string_view text) {
  return Reader(text).Root();
}

}  // namespace tovran
