// The nightly listing's systemd units: checked by systemd-analyze, and their command lines run
// as systemd runs them for a User= drop-in, as root (the guard refuses, saying why) and as the
// board's user (the listing is made).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/file_bytes.h"
#include "support/captured_run.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

const std::string kSource = TOVRAN_SOURCE_DIR;
const std::string kBuild = TOVRAN_BUILD_DIR;
// A user of no account: systemd's User= changes only the ids the commands run with.
constexpr int kBoardUid = 4242;

std::string Unit() {
  std::string text = ReadFileBytes(kSource + "/packaging/tovran-nightly@.service.in");
  for (std::size_t at; (at = text.find("@BINDIR@")) != std::string::npos;) {
    text.replace(at, 8, kBuild);
  }
  return text;
}

// The value of KEY= in the unit (its one line).
std::string Value(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  ADD_FAILURE() << "the unit has no " << key << "=";
  return "";
}

// A command line split as systemd splits it: words at blanks, quotes taken off, "$$" a "$",
// "%%" a "%" and %f the instance's folder. Anything else systemd would expand fails the test,
// since running the line here would then not be what systemd runs.
std::vector<std::string> Words(const std::string& line, const std::string& folder) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote == 0 && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == quote) {
      quote = 0;
    } else if (quote == 0 && (c == '\'' || c == '"')) {
      quote = c;
    } else if ((c == '$' || c == '%') && i + 1 < line.size() && line[i + 1] == c) {
      word += c;
      ++i;
    } else if (c == '%' && i + 1 < line.size() && line[i + 1] == 'f') {
      word += folder;
      ++i;
    } else if (c == '$' || c == '%' || c == '\\') {
      ADD_FAILURE() << "the test does not expand '" << c << "' as systemd would: " << line;
    } else {
      word += c;
    }
  }
  EXPECT_EQ(quote, 0) << "unbalanced quotes: " << line;
  if (inWord) words.push_back(word);
  return words;
}

// Runs a command line of the unit in its working folder, as uid (-1: this process's ids).
CapturedRun RunLine(const std::string& line, const std::string& folder, int uid) {
  std::vector<std::string> words = Words(line, folder);
  if (uid >= 0) {
    const std::string id = std::to_string(uid);
    words.insert(words.begin(),
                 {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  std::string program = words.front();
  words.erase(words.begin());
  // The environment as a drop-in sets it: the board's paths are its own, no drive settings.
  return RunCaptured(program, words, folder,
                     {{"TOVRAN_DRIVE_C", ""}, {"TOVRAN_LOG", ""}, {"TOVRAN_CONSOLE", ""}});
}

// The example board on POSIX paths, its tovranno.cfg in the door folder.
std::string WriteBoard(const TempDir& dir) {
  const std::string folder = dir / "sysop";
  CapturedRun run =
      RunCaptured(kBuild + "/bbsfixture", {kSource + "/examples/posix/board.txt", folder});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return folder;
}

void GiveTo(const std::string& top, int uid) {
  ASSERT_EQ(::chown(top.c_str(), uid, uid), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
  }
}

TEST(NightlyUnit, TheServiceAndTimerAreSoundToSystemdAnalyze) {
  if (::access("/usr/bin/systemd-analyze", X_OK) != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd)";
  }
  TempDir dir;
  const std::string board = dir / "board";
  std::filesystem::create_directories(board);
  CapturedRun escaped = RunCaptured("/usr/bin/systemd-escape", {"--path", board});
  ASSERT_EQ(escaped.exitCode, 0) << escaped.err;
  const std::string instance = escaped.out.substr(0, escaped.out.find('\n'));
  // A template is checked as one of its instances.
  const std::string service = "tovran-nightly@" + instance + ".service";
  const std::string timer = "tovran-nightly@" + instance + ".timer";
  WriteFileBytes(dir / service, Unit());
  WriteFileBytes(dir / timer, ReadFileBytes(kSource + "/packaging/tovran-nightly@.timer"));
  CapturedRun verify =
      RunCaptured("/usr/bin/systemd-analyze", {"verify", "--man=no", service, timer}, dir.path(),
                  {{"SYSTEMD_LOG_LEVEL", "warning"}});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.err, "");
}

TEST(NightlyUnit, AsRootTheGuardStopsItAndSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs only as root: the guard lets this user through";
  TempDir dir;
  const std::string folder = WriteBoard(dir);
  const std::string unit = Unit();
  CapturedRun guard = RunLine(Value(unit, "ExecStartPre"), folder, -1);
  EXPECT_EQ(guard.exitCode, 1);
  EXPECT_EQ(guard.err,
            "tovran-nightly does not run as root: set User= to the user of the board in a drop-in "
            "(systemctl edit)\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/ALLFILES.TXT"));
}

TEST(NightlyUnit, AsTheBoardsUserItMakesTheListing) {
  TempDir dir;
  const std::string folder = WriteBoard(dir);
  int uid = -1;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "setpriv is not installed (Debian package util-linux)";
    }
    uid = kBoardUid;
    GiveTo(dir.path(), uid);
  }
  const std::string unit = Unit();
  EXPECT_EQ(Value(unit, "WorkingDirectory"), "%f");
  CapturedRun guard = RunLine(Value(unit, "ExecStartPre"), folder, uid);
  EXPECT_EQ(guard.exitCode, 0) << guard.err;
  EXPECT_EQ(guard.err, "");
  CapturedRun listing = RunLine(Value(unit, "ExecStart"), folder, uid);
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  struct stat made {};
  ASSERT_EQ(::stat((folder + "/ALLFILES.TXT").c_str(), &made), 0);
  EXPECT_EQ(made.st_uid, static_cast<uid_t>(uid >= 0 ? uid : static_cast<int>(::geteuid())));
  if (uid >= 0) GiveTo(dir.path(), 0);
}

}  // namespace
}  // namespace tovran
