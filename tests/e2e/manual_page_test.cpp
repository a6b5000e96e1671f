// The manual pages as `make install` and the package put them in place: they render without
// warnings and tell what a SysOp looks for (every setting, the exit codes, the signals, nodes,
// the nightly listing from cron and from the shipped systemd timer; bbsfixture's description
// file and exit codes).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/captured_run.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kPage = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran.1";
const std::string kFixturePage = std::string(TOVRAN_SOURCE_DIR) + "/doc/bbsfixture.1";

TEST(ManualPage, RendersWithEverySectionASysOpNeeds) {
  if (!std::filesystem::exists("/usr/bin/man")) GTEST_SKIP() << "man is not installed";
  CapturedRun run = RunCaptured("/usr/bin/man", {"-l", kPage}, "",
                                {{"MANPAGER", "cat"}, {"PAGER", "cat"}, {"MANWIDTH", "100"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* text : {"NAME",
                           "SYNOPSIS",
                           "FILES",
                           "ENVIRONMENT",
                           "EXIT STATUS",
                           "SIGNALS",
                           "NODES",
                           "EXAMPLES",
                           "tovran /S [-MM/DD/YY]",
                           "tovran [-D FILE] [-N NODE] [-H FD] [-T]",
                           "tovran --check [/S] [options]",
                           "DOOR32.SYS",
                           "DOOR.SYS",
                           "*N",
                           "TOVRAN_DRIVE_L=DIR",
                           "TOVRAN_COMn=DEV",
                           "TOVRAN_UARTn=DEV",
                           "TOVRAN_CONSOLE=TTY",
                           "TOVRAN_CHARSET=SET",
                           "TOVRAN_EMS_PAGES=N",
                           "TOVRAN_LOG=FILE",
                           "TOVRAN_TIME_LIMIT=off",
                           "tovran.cfg",
                           "tovranno.cfg",
                           "SIGHUP",
                           "SIGTERM",
                           "30 4 * * *",
                           "OnCalendar=",
                           "tovran-nightly@",
                           "systemd-escape --path",
                           "User=",
                           "/etc/logrotate.d/tovran",
                           "bbsfixture(1)",
                           "253, 254, 255",
                           "100, 101, 103"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(ManualPage, BbsfixtureRendersWithItsDescriptionFile) {
  if (!std::filesystem::exists("/usr/bin/man")) GTEST_SKIP() << "man is not installed";
  CapturedRun run = RunCaptured("/usr/bin/man", {"-l", kFixturePage}, "",
                                {{"MANPAGER", "cat"}, {"PAGER", "cat"}, {"MANWIDTH", "100"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* text : {"NAME",
                           "SYNOPSIS",
                           "DESCRIPTION FILE",
                           "EXIT STATUS",
                           "EXAMPLES",
                           "SEE ALSO",
                           "bbsfixture DESCRIPTION.txt OUTPUT_DIR",
                           "bbsfixture --help",
                           "[system]",
                           "[user]",
                           "[area]",
                           "[file]",
                           "[extended]",
                           "[drop]",
                           "[config]",
                           "[sysop]",
                           "dataDirectory",
                           "scanFlags",
                           "extendedIndex",
                           "portLine",
                           "archiveBase",
                           "tovran(1)"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(ManualPage, IsCleanRoff) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  for (const std::string& page : {kPage, kFixturePage}) {
    CapturedRun run = RunCaptured("/usr/bin/groff", {"-man", "-ww", "-z", page});
    EXPECT_EQ(run.exitCode, 0) << page;
    EXPECT_EQ(run.err, "") << "groff warns about " << page;
  }
}

}  // namespace
}  // namespace tovran
