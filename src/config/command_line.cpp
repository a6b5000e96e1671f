// Taking the door kits' options out of the command line; what is left are the parameters
// the door has always read by their places.
#include "config/command_line.h"

#include <cctype>

#include "util/text.h"

namespace tovran {
namespace {

// The option letter of a parameter, upper-cased; 0 when the parameter is no option.
char OptionLetter(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') return 0;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
  return letter == 'D' || letter == 'N' || letter == 'H' || letter == 'T' ? letter : 0;
}

// A whole decimal number from low to high; nullopt for anything else (signs, blanks, letters).
std::optional<std::int32_t> NumberFrom(const std::string& text, std::int32_t low,
                                       std::int32_t high) {
  std::optional<std::int32_t> value = WholeNumber(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    const char letter = OptionLetter(arg);
    if (!letter) {
      line.parameters.push_back(arg);
      continue;
    }
    const std::string option = std::string("-") + letter;
    if (letter == 'T') {
      if (arg.size() > 2) line.error = "option -T takes no value: " + arg;
      line.telnet = true;
      continue;
    }
    // The value glued on (-N2) or the next parameter (-N 2); another option is no value.
    std::string value;
    bool haveValue = false;
    if (arg.size() > 2) {
      value = arg.substr(2);
      haveValue = true;
    } else if (i + 1 < args.size() && !OptionLetter(args[i + 1])) {
      value = args[++i];
      haveValue = true;
    }
    switch (letter) {
      case 'D':
        if (!haveValue || value.empty()) {
          line.error = "option -D needs the drop file's path";
        } else if (value.size() > kMaxDropFilePath) {
          line.error = "-D " + value + ": the path is longer than " +
                       std::to_string(kMaxDropFilePath) + " characters";
        } else {
          line.dropFile = value;
        }
        break;
      case 'N':
        if (!haveValue) {
          line.error = "option -N needs the node number";
        } else if (auto node = NumberFrom(value, 1, kMaxNodeNumber)) {
          line.node = node;
        } else {
          line.error = option + " " + value + ": the node number is a whole number from 1 to " +
                       std::to_string(kMaxNodeNumber);
        }
        break;
      default:  // 'H'
        if (!haveValue) {
          line.error = "option -H needs the descriptor of the caller's line";
        } else if (auto fd = NumberFrom(value, 0, kMaxLineDescriptor)) {
          line.lineHandle = fd;
        } else {
          line.error = option + " " + value +
                       ": the line's descriptor is a whole number from 0 to " +
                       std::to_string(kMaxLineDescriptor);
        }
        break;
    }
  }
  return line;
}

}  // namespace tovran
