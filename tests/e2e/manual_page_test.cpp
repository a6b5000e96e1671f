// The manual page as `make install` puts it in place: it renders without warnings and tells
// what a SysOp looks for (every setting, the exit codes, the signals, nodes, the nightly
// listing from cron and from a systemd timer).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/captured_run.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kPage = std::string(TOVRAN_SOURCE_DIR) + "/doc/tovran.1";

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
                           "DOOR32.SYS",
                           "DOOR.SYS",
                           "*N",
                           "TOVRAN_DRIVE_L=DIR",
                           "TOVRAN_COMn=DEV",
                           "TOVRAN_UARTn=DEV",
                           "TOVRAN_CONSOLE=TTY",
                           "TOVRAN_EMS_PAGES=N",
                           "TOVRAN_LOG=FILE",
                           "tovran.cfg",
                           "tovranno.cfg",
                           "SIGHUP",
                           "SIGTERM",
                           "30 4 * * *",
                           "OnCalendar=",
                           "tovran-listing.timer",
                           "253, 254, 255",
                           "100, 101, 103"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(ManualPage, IsCleanRoff) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  CapturedRun run = RunCaptured("/usr/bin/groff", {"-man", "-ww", "-z", kPage});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "") << "groff warns about the page";
}

}  // namespace
}  // namespace tovran
