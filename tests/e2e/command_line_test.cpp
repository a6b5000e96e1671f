// The door's command line as a SysOp types it: --help and --version print and end without
// opening anything; every other first parameter keeps its meaning (a door run, or /S).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(entry.path().lexically_relative(dir).string());
  return names;
}

TEST(CommandLine, HelpAndVersionPrintAndTouchNothing) {
  const struct {
    std::vector<std::string> args;
    const char* firstLine;
  } kCases[] = {
      {{"--help"},
       "Usage: tovran            run as the BBS's door for the caller of the drop file\n"},
      {{"--version"}, "tovran 4.5 (TOVRAN v4.5 for POSIX systems)\n"},
      // Parameters after it change nothing.
      {{"--help", "/S"}, "Usage: tovran "},
      {{"--version", "-06/15/92"}, "tovran 4.5 "},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // A drive setting pointing into the folder and a log file setting: neither is touched.
    CapturedRun run = RunCaptured(TOVRAN_BINARY, c.args, dir.path(),
                                  {{"TOVRAN_DRIVE_C", dir / "C"}, {"TOVRAN_LOG", dir / "log"}});
    EXPECT_EQ(run.exitCode, 0) << c.args[0];
    EXPECT_EQ(run.out.rfind(c.firstLine, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "") << c.args[0];
    EXPECT_TRUE(FilesIn(dir.path()).empty()) << c.args[0];
  }
}

TEST(CommandLine, HelpNamesEverySettingAndTheManualPage) {
  CapturedRun run = RunCaptured(TOVRAN_BINARY, {"--help"});
  ASSERT_EQ(run.exitCode, 0);
  for (const char* word :
       {"/S [-MM/DD/YY]", "-D FILE", "-N NODE", "-H FD", "-T", "DOOR32.SYS", "DOOR.SYS",
        "DORINFOn.DEF", "*N", "TOVRAN_DRIVE_<L>", "TOVRAN_COM<n>", "TOVRAN_UART<n>",
        "TOVRAN_CONSOLE", "TOVRAN_EMS_PAGES", "TOVRAN_LOG", "tovran(1)"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

TEST(CommandLine, OtherFirstParametersRunTheDoorAsBefore) {
  // In an empty folder the door stops on the missing configuration file, error 2; /S names
  // tovranno.cfg, every other parameter tovran.cfg.
  const struct {
    std::vector<std::string> args;
    const char* missing;
  } kCases[] = {
      {{}, "tovran.cfg"},
      {{"--HELP"}, "tovran.cfg"},
      {{"--helpme"}, "tovran.cfg"},
      {{"help"}, "tovran.cfg"},
      {{"-V"}, "tovran.cfg"},
      {{"/s"}, "tovranno.cfg"},
      // The door kits' options leave the parameters in their places.
      {{"-N", "2", "/S"}, "tovranno.cfg"},
      {{"-T", "-N2"}, "tovran.cfg"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    CapturedRun run = RunCaptured(TOVRAN_BINARY, c.args, dir.path());
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.exitCode, 2) << label << "\n" << run.err;
    EXPECT_NE(run.err.find(c.missing), std::string::npos) << label << "\n" << run.err;
    EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << label;
  }
}

// A command line whose options cannot be used ends the door at once with exit code 2, as a
// usage error, naming the option and touching nothing: no log, no drop file, no line.
TEST(CommandLine, AWrongOptionIsNamedAndTouchesNothing) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } kCases[] = {
      {{"-D"}, "tovran: option -D needs the drop file's path\n"},
      {{"-N", "abc"}, "tovran: -N abc: the node number is a whole number from 1 to 65535\n"},
      {{"-N0"}, "tovran: -N 0: the node number is a whole number from 1 to 65535\n"},
      {{"-H"}, "tovran: option -H needs the descriptor of the caller's line\n"},
      // -h was a parameter once; it is the option -H now, and wants its descriptor.
      {{"-h"}, "tovran: option -H needs the descriptor of the caller's line\n"},
      {{"-H", "x1"}, "tovran: -H x1: the line's descriptor is a whole number from 0 to 65535\n"},
      // A descriptor the BBS did not hand over.
      {{"-H", "900"}, "tovran: -H 900: descriptor 900 is not open\n"},
      {{"-T1"}, "tovran: option -T takes no value: -T1\n"},
      {{"/S", "-N"}, "tovran: option -N needs the node number\n"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    CapturedRun run = RunCaptured(TOVRAN_BINARY, c.args, dir.path(), {{"TOVRAN_LOG", dir / "log"}});
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_EQ(run.err, std::string(c.says) + "Try 'tovran --help' for the options.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FilesIn(dir.path()).empty()) << c.says;
  }
}

}  // namespace
}  // namespace tovran
