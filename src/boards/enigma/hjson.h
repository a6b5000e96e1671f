// A reader of the HJSON that ENiGMA½'s config.hjson is written in: comments (#, //, /* */),
// unquoted keys, quoteless strings to the end of the line, ''' multi-line strings, commas
// optional between members and after the last one. Object members keep their file order.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovran {

struct HjsonValue {
  enum class Kind { null, boolean, number, text, array, object };
  Kind kind = Kind::null;
  std::string text;  // a text's characters; a number or a boolean as written
  std::vector<HjsonValue> items;
  std::vector<std::pair<std::string, HjsonValue>> members;

  bool IsObject() const { return kind == Kind::object; }
  // The member of that key (the last one where a key repeats), or nullptr.
  const HjsonValue* Find(std::string_view key) const;
};

class HjsonError : public std::runtime_error {
 public:
  HjsonError(const std::string& what, std::size_t line)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

HjsonValue ParseHjson(std::string_view text);

}  // namespace tovran
