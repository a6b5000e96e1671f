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
  for (const char* word : {"/S [-MM/DD/YY]", "TOVRAN_DRIVE_<L>", "TOVRAN_COM<n>", "TOVRAN_UART<n>",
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
      {{}, "tovran.cfg"},           {{"-h"}, "tovran.cfg"},   {{"--HELP"}, "tovran.cfg"},
      {{"--helpme"}, "tovran.cfg"}, {{"help"}, "tovran.cfg"}, {{"-V"}, "tovran.cfg"},
      {{"/s"}, "tovranno.cfg"},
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

}  // namespace
}  // namespace tovran
