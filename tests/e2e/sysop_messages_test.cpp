// What the door tells the SysOp when a run goes wrong, as he sees it on standard error of a
// headless run: the error line with its exit code, and the lines that say what to fix.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

struct MessageCase {
  const char* name;
  // Changes the default caller's board (a local call) before it is written.
  std::function<void(FixtureSet&)> board;
  // The settings of the run; "DIR" in a value stands for the board's folder.
  std::map<std::string, std::string> settings;
  int exitCode;
  // Texts standard error must hold, "DIR" again the board's folder.
  std::vector<std::string> says;
  bool writeBoard = true;
};

std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

TEST(SysOpMessages, SayWhatToFix) {
  const MessageCase kCases[] = {
      {"drive letter without its setting",
       [](FixtureSet& f) { f.config.dropFilePath = "C:\\NODE1\\DORINFO1.DEF"; },
       {},
       3,
       {"Runtime error 3 (path not found): C:\\NODE1\\DORINFO1.DEF\n",
        "C:\\NODE1\\DORINFO1.DEF is /NODE1/DORINFO1.DEF here: TOVRAN_DRIVE_C is not set, so C: "
        "is the host's root\n"}},
      {"drive letter set to the wrong folder",
       [](FixtureSet& f) { f.config.dropFilePath = "C:\\NODE1\\DORINFO1.DEF"; },
       {{"TOVRAN_DRIVE_C", "DIR/elsewhere"}},
       3,
       {"C:\\NODE1\\DORINFO1.DEF is DIR/elsewhere/NODE1/DORINFO1.DEF here "
        "(TOVRAN_DRIVE_C=DIR/elsewhere)\n"}},
      {"no configuration in the folder", nullptr, {}, 2,
       {"Runtime error 2 (file not found): tovran.cfg\n",
        "tovran.cfg is DIR/tovran.cfg here (relative to the door's current folder)\n"},
       false},
      {"caller not in users.dat",
       [](FixtureSet& f) {
         f.drop.firstName = "Jane";
         f.drop.lastName = "Roe";
       },
       {},
       100,
       {"Runtime error 100 (disk read error): RG\\DATA\\users.dat\n",
        "caller JANE ROE is not in users.dat\n",
        "RG\\DATA\\users.dat is DIR/RG/DATA/users.dat here (relative to the door's current "
        "folder)\n"}},
  };
  for (const MessageCase& c : kCases) {
    TempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string();
    FixtureSet set = CallerFixture();
    set.drop.portLine = "COM0";
    if (c.board) c.board(set);
    if (c.writeBoard) WriteFixtureSet(set, root);
    std::map<std::string, std::string> settings{{"TOVRAN_COM1", ""}, {"TOVRAN_DRIVE_C", ""}};
    for (const auto& [name, value] : c.settings) settings[name] = WithDir(value, root);
    CapturedRun run = RunCaptured(TOVRAN_BINARY, {}, root, settings);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
    for (const std::string& text : c.says) {
      EXPECT_NE(run.err.find(WithDir(text, root)), std::string::npos)
          << c.name << ": " << WithDir(text, root) << "\n" << run.err;
    }
  }
}

}  // namespace
}  // namespace tovran
