// The built door never writes a file that is not its own: a link or another name at the
// listing's, the archive's or the swap file's path, in a SysOp's run and a caller's, leaves
// every byte of the BBS (and of the file elsewhere) as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "board/file_bytes.h"
#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/captured_run.h"

namespace tovran::testing {
namespace {

namespace fs = std::filesystem;

// Every file under root with its bytes: the BBS as it is now.
std::map<std::string, std::string> Contents(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && !entry.is_symlink())
      files[entry.path().string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

enum class Plant {
  kLinkToUsers,      // a symbolic link to the BBS's users.dat
  kLinkElsewhere,    // a symbolic link to a file outside the door's folder
  kDanglingLink,     // a symbolic link to nothing
  kHardLinkToUsers,  // another name of users.dat
  kBbsFileByFolder,  // the path leads, through a linked folder, to the BBS's renegade.dat
  kLinkedFolder,     // the file's folder is a link to a folder elsewhere: a SysOp's own layout
};

struct Outcome {
  int exitCode;
  std::string said;  // all the door wrote to standard output and error
};

// The board in dir, run as the SysOp (/S, compression on) or by the default caller.
Outcome RunBoard(const std::string& dir, FixtureSet set, bool sysop) {
  if (sysop) {
    CapturedRun run = RunCaptured(TOVRAN_BINARY, {"/S"}, dir, DriveSettings(set, dir));
    return {run.exitCode, run.err};
  }
  PtyPair pty;
  std::map<std::string, std::string> settings = DriveSettings(set, dir);
  settings["TOVRAN_COM1"] = pty.slavePath();
  DoorProcess door(TOVRAN_BINARY, dir, settings);
  // Make, All files, All areas; then the run stops, or the protocol starts and the caller
  // hangs up (the pass is over for this test either way).
  pty.ReadBytes((ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt()).size());
  pty.Type("M");
  pty.ReadBytes((Echo("Make Filelist\r\n") + AnsiDatePrompt()).size());
  pty.Type("A");
  pty.ReadBytes((Echo("All Files\r\n") + "\r\n" + AnsiAreaPrompt()).size());
  pty.Type("A");
  std::optional<int> code;
  for (int look = 0; look < 100 && !code; ++look) {
    if (pty.ReadUntil("**\x18"
                      "B00",
                      150)
            .find("**\x18"
                  "B00") != std::string::npos) {
      pty.HangUp();
      code = door.WaitForExit();
    } else {
      code = door.WaitForExit(0);
    }
  }
  return {code.value_or(-2), door.Log()};
}

TEST(OwnFiles, NoPathLeadsTheDoorIntoAFileNotItsOwn) {
  struct Case {
    const char* file;  // the listing, the archive or the swap file, in the door's folder
    Plant plant;
    const char* leadsTo;  // the words after "it is ", ROOT for the board's folder; null: works
    // In a caller's run, which reads users.dat before it writes: what the path is then.
    const char* callerLeadsTo = nullptr;
  };
  constexpr const char* kUsersDat = "the BBS's file ROOT/RG/DATA/users.dat";
  const Case kCases[] = {
      {"NEWFILES.TXT", Plant::kLinkToUsers, "a symbolic link to ROOT/RG/DATA/users.dat"},
      {"NEWFILES.TXT", Plant::kLinkElsewhere, "a symbolic link to ROOT/elsewhere/kept.txt"},
      {"NEWFILES.TXT", Plant::kDanglingLink,
       "a symbolic link to ROOT/elsewhere/made.txt, which is not there"},
      {"NEWFILES.TXT", Plant::kHardLinkToUsers, "a file with 2 names (hard links)", kUsersDat},
      {"NEWFILES.TXT", Plant::kBbsFileByFolder, "the BBS's file ROOT/RG/renegade.dat"},
      {"NEWFILES.TXT", Plant::kLinkedFolder, nullptr},
      {"NEWFILES.ZIP", Plant::kLinkToUsers, "a symbolic link to ROOT/RG/DATA/users.dat"},
      {"NEWFILES.ZIP", Plant::kLinkElsewhere, "a symbolic link to ROOT/elsewhere/kept.txt"},
      {"NEWFILES.ZIP", Plant::kDanglingLink,
       "a symbolic link to ROOT/elsewhere/made.txt, which is not there"},
      {"NEWFILES.ZIP", Plant::kHardLinkToUsers, "a file with 2 names (hard links)", kUsersDat},
      {"NEWFILES.ZIP", Plant::kLinkedFolder, nullptr},
      // A link at the swap file's name is taken away and the door's own file made in its
      // place: nothing is written through it.
      {"SWAP.$$$", Plant::kLinkToUsers, nullptr},
      {"SWAP.$$$", Plant::kDanglingLink, nullptr},
      {"SWAP.$$$", Plant::kHardLinkToUsers, "a file with 2 names (hard links)", kUsersDat},
  };
  const std::string kKept = "a file of somebody else's\r\n";
  for (bool sysop : {true, false}) {
    for (const Case& c : kCases) {
      const std::string name = std::string(sysop ? "/S, " : "caller, ") + c.file + " " +
                               std::to_string(static_cast<int>(c.plant));
      TempDir temp;
      const std::string root = fs::canonical(temp.path()).string();
      FixtureSet set = CallerFixture();
      SysOpCfg cfg;
      cfg.bbsPath = "RG\\";
      cfg.archiveBase = "NEWFILES";
      cfg.archiverLine = "ZIP,zip -q";
      const bool listing = std::string(c.file) == "NEWFILES.TXT";
      const bool archive = std::string(c.file) == "NEWFILES.ZIP";
      // A planted file sits in the door's folder; a linked folder holds the file itself.
      std::string planted = root + "/" + c.file;
      if (c.plant == Plant::kLinkedFolder || c.plant == Plant::kBbsFileByFolder) {
        const std::string inFolder =
            std::string("LINKED\\") + (c.plant == Plant::kBbsFileByFolder ? "RENEGADE.DAT"
                                       : listing                          ? "NEWFILES.TXT"
                                                                          : "NEWFILES");
        if (listing || c.plant == Plant::kBbsFileByFolder) {
          cfg.listingPath = inFolder;
          set.config.listingPath = inFolder;
        } else {
          cfg.archiveBase = inFolder;
          set.config.archiveBase = inFolder;
        }
      }
      set.sysopConfig = cfg;
      WriteFixtureSet(set, root);
      fs::create_directory(root + "/elsewhere");
      WriteFileBytes(root + "/elsewhere/kept.txt", kKept);
      switch (c.plant) {
        case Plant::kLinkToUsers:
          fs::create_symlink(root + "/RG/DATA/users.dat", planted);
          break;
        case Plant::kLinkElsewhere:
          fs::create_symlink(root + "/elsewhere/kept.txt", planted);
          break;
        case Plant::kDanglingLink:
          fs::create_symlink(root + "/elsewhere/made.txt", planted);
          break;
        case Plant::kHardLinkToUsers:
          fs::create_hard_link(root + "/RG/DATA/users.dat", planted);
          break;
        case Plant::kBbsFileByFolder:
          fs::create_directory_symlink(root + "/RG", root + "/LINKED");
          break;
        case Plant::kLinkedFolder:
          fs::create_directory_symlink(root + "/elsewhere", root + "/LINKED");
          break;
      }
      const auto bbs = Contents(root + "/RG");
      // A check of the setup first, which touches nothing and tells what the run will find.
      std::vector<std::string> checkArgs{"--check"};
      if (sysop) checkArgs.push_back("/S");
      const CapturedRun check =
          RunCaptured(TOVRAN_BINARY, checkArgs, root, DriveSettings(set, root));
      Outcome run = RunBoard(root, set, sysop);
      EXPECT_EQ(Contents(root + "/RG"), bbs) << name << ": a file of the BBS changed";
      EXPECT_EQ(ReadFileBytes(root + "/elsewhere/kept.txt"), kKept) << name;
      EXPECT_FALSE(fs::exists(root + "/elsewhere/made.txt")) << name;
      if (!c.leadsTo) {
        // The folder's link is followed: the pass's files are made there, as always.
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.said;
        EXPECT_EQ(check.out.find("not a file of the door's own"), std::string::npos) << name << "\n"
                                                                                     << check.out;
        // A SysOp's run leaves the archive, made from the listing, where it was configured.
        if (sysop && c.plant == Plant::kLinkedFolder) {
          EXPECT_TRUE(
              fs::exists(listing ? root + "/NEWFILES.ZIP" : root + "/elsewhere/NEWFILES.ZIP"))
              << name << "\n"
              << run.said;
        }
        continue;
      }
      // The swap file is used only while a child runs, and in a SysOp's run only with the
      // archiver; a caller's protocol then runs with the door's memory in place of it.
      EXPECT_EQ(run.exitCode, 5) << name << "\n" << run.said;
      std::string what = c.plant == Plant::kBbsFileByFolder ? "LINKED\\RENEGADE.DAT" : c.file;
      EXPECT_NE(run.said.find("Runtime error 5 (file access denied): " + what + "\n"),
                std::string::npos)
          << name << "\n"
          << run.said;
      std::string words = !sysop && c.callerLeadsTo ? c.callerLeadsTo : c.leadsTo;
      if (std::size_t at = words.find("ROOT"); at != std::string::npos) words.replace(at, 4, root);
      EXPECT_NE(
          run.said.find("it is " + words + ", not a file of the door's own: it is left as it is\n"),
          std::string::npos)
          << name << "\n"
          << run.said;
      const std::string kind = listing   ? "the listing "
                               : archive ? "the archive "
                                         : "the swap file ";
      EXPECT_NE(check.out.find(kind + what + " is " + words + ", not a file of the door's own"),
                std::string::npos)
          << name << "\n"
          << check.out;
      // What stood at the path still stands there.
      if (c.plant != Plant::kBbsFileByFolder) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << name;
      }
    }
  }
}

}  // namespace
}  // namespace tovran::testing
