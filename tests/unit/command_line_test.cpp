// The door kits' options taken out of the command line, in both of the forms BBSes write
// them, and the parameters the door reads by place left in order.
#include "config/command_line.h"

#include <gtest/gtest.h>

namespace tovran {
namespace {

TEST(ParseCommandLine, OptionsInBothFormsAndTheParametersLeft) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> parameters;
    std::optional<std::string> dropFile;
    std::optional<std::int32_t> node;
    std::optional<std::int32_t> handle;
    bool telnet;
  } kCases[] = {
      {{}, {}, std::nullopt, std::nullopt, std::nullopt, false},
      {{"-D", "/bbs/node1/door32.sys", "-N", "1", "-H", "5", "-T"},
       {},
       "/bbs/node1/door32.sys",
       1,
       5,
       true},
      {{"-D/bbs/node1/door32.sys", "-N12", "-H0"}, {}, "/bbs/node1/door32.sys", 12, 0, false},
      // Lower-case letters, as some BBSes write them.
      {{"-d", "C:\\NODE2\\DOOR.SYS", "-n", "2", "-h", "7", "-t"},
       {},
       "C:\\NODE2\\DOOR.SYS",
       2,
       7,
       true},
      // The SysOp's run keeps its parameters, wherever the options stand.
      {{"-N", "3", "/S", "-06/15/92"}, {"/S", "-06/15/92"}, std::nullopt, 3, std::nullopt, false},
      {{"/S", "-06/15/92"}, {"/S", "-06/15/92"}, std::nullopt, std::nullopt, std::nullopt, false},
      // Other dashes are parameters, as they always were.
      {{"-V", "--help", "-", "--N"},
       {"-V", "--help", "-", "--N"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       false},
      // The last of an option given twice counts.
      {{"-N", "1", "-N", "2"}, {}, std::nullopt, 2, std::nullopt, false},
      {{"-N", "65535"}, {}, std::nullopt, 65535, std::nullopt, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.parameters, c.parameters);
    EXPECT_EQ(line.dropFile, c.dropFile);
    EXPECT_EQ(line.node, c.node);
    EXPECT_EQ(line.lineHandle, c.handle);
    EXPECT_EQ(line.telnet, c.telnet);
  }
}

TEST(ParseCommandLine, AWrongOrMissingValueNamesItsOption) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } kCases[] = {
      {{"-D"}, "option -D needs the drop file's path"},
      {{"-D", ""}, "option -D needs the drop file's path"},
      // An option is no value of the one before it.
      {{"-D", "-N", "1"}, "option -D needs the drop file's path"},
      {{"-N"}, "option -N needs the node number"},
      {{"-N", "-H", "3"}, "option -N needs the node number"},
      {{"-N", "0"}, "-N 0: the node number is a whole number from 1 to 65535"},
      {{"-N", "65536"}, "-N 65536: the node number is a whole number from 1 to 65535"},
      {{"-Nx"}, "-N x: the node number is a whole number from 1 to 65535"},
      {{"-N", "+1"}, "-N +1: the node number is a whole number from 1 to 65535"},
      {{"-N", " 1"}, "-N  1: the node number is a whole number from 1 to 65535"},
      {{"-N", "9999999999"}, "-N 9999999999: the node number is a whole number from 1 to 65535"},
      {{"-H"}, "option -H needs the descriptor of the caller's line"},
      {{"-h"}, "option -H needs the descriptor of the caller's line"},
      {{"-H", "-1"}, "-H -1: the line's descriptor is a whole number from 0 to 65535"},
      {{"-H", "five"}, "-H five: the line's descriptor is a whole number from 0 to 65535"},
      {{"-Tx"}, "option -T takes no value: -Tx"},
      {{"-D", std::string(256, 'a')},
       "-D " + std::string(256, 'a') + ": the path is longer than 255 characters"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

TEST(ParseCommandLine, TheListingsWebFormsBelongToASysOpRun) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> parameters;
    std::optional<std::string> html;
    std::optional<std::string> json;
  } kCases[] = {
      {{"/S", "--html", "/var/www/files.html"}, {"/S"}, "/var/www/files.html", std::nullopt},
      {{"/s", "-06/15/92", "--json=/srv/files.json", "--html=files.html"},
       {"/s", "-06/15/92"},
       "files.html",
       "/srv/files.json"},
      // The date after the options is still the date; the options go anywhere.
      {{"--json", "a.json", "-N", "2", "/S", "--html", "a.html", "-01/01/99"},
       {"/S", "-01/01/99"},
       "a.html",
       "a.json"},
      // Names that merely begin so are parameters.
      {{"/S", "--htmlx", "--json-"}, {"/S", "--htmlx", "--json-"}, std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.parameters, c.parameters);
    EXPECT_EQ(line.htmlPath, c.html);
    EXPECT_EQ(line.jsonPath, c.json);
  }
  const struct {
    std::vector<std::string> args;
    std::string error;
  } kWrong[] = {
      {{"/S", "--html"}, "option --html needs the path of the web page"},
      {{"/S", "--html="}, "option --html needs the path of the web page"},
      {{"/S", "--json"}, "option --json needs the path of the JSON document"},
      // The date is no path, nor is another option.
      {{"/S", "--html", "-06/15/92"}, "option --html needs the path of the web page"},
      {{"/S", "--json", "--html", "a"}, "option --json needs the path of the JSON document"},
      {{"/S", "--json=-x"}, "option --json needs the path of the JSON document"},
      {{"--html", "a.html"},
       "option --html belongs to a /S run (tovran /S [-MM/DD/YY] --html FILE --json FILE)"},
      {{"-06/15/92", "/S", "--json", "a"},
       "option --json belongs to a /S run (tovran /S [-MM/DD/YY] --html FILE --json FILE)"},
  };
  for (const auto& c : kWrong) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

}  // namespace
}  // namespace tovran
