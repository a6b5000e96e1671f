// What a child program receives as its arguments: the door's own files (the archive and the
// listing of the archiver's line, the archive of "%F") as the files the door itself writes
// and reads by those names, in whatever form the configuration gives them; drive-letter
// arguments through the drive settings; every other argument as the SysOp wrote it. The
// child is the real test program that records its arguments, run by the host's service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host_dos_exec.h"
#include "host/settings.h"
#include "support/child_probe.h"
#include "support/door_run.h"
#include "transfer/child_runner.h"
#include "transfer/compression.h"
#include "transfer/send_archive.h"
#include "util/ascii.h"

namespace tovran::testing {
namespace {

const std::string kProbe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";
const std::string kMade = "made by child_probe\n";
const std::string kCutNotice = "The command line was cut to 80 characters of arguments:";

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// A short directory for absolute POSIX paths, which must fit the configuration's 40 characters.
class ShortDir {
 public:
  ShortDir() {
    char name[] = "/tmp/t9XXXXXX";
    if (::mkdtemp(name)) path_ = name;
  }
  ~ShortDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A door whose children are run by the host, with the probe in BIN\ of its directory and
// drive D: mapped to d/ in it.
class ArgumentRig {
 public:
  ArgumentRig() {
    std::filesystem::create_directories(on.dir / "bin");
    std::filesystem::create_directories(on.dir / "d/temp");
    std::filesystem::copy_file(kProbe, on.dir / "bin/probe");
    on.fake.paths.MapDrive('D', on.dir / "d");
    on.fake.Services().exec = exec.get();
    on.door.state.SysOpMode = true;
    on.door.state.CompressListing = true;
    on.door.state.ArchiverChoice = 1;
    on.door.config.ArchiverCount = 1;
  }
  // The listing written through the door's own file service, as the scan writes it.
  void WriteListing(std::string_view dosPath) {
    Files& files = on.fake.files;
    FileHandle h = kNoFile;
    ASSERT_EQ(files.Create(dosPath, h), kDosOk) << dosPath;
    ASSERT_EQ(files.Write(h, "the listing", 11), kDosOk);
    ASSERT_EQ(files.Close(h), kDosOk);
  }
  std::string Host(const std::string& relative) const { return on.dir / relative; }
  std::vector<std::string> Reported() const { return ReportArgs(ReadFileBytes(on.dir / "R")); }
  // The report of a child that ran in folder (a host path).
  std::vector<std::string> ReportedIn(const std::string& folder) const {
    return ReportArgs(ReadFileBytes(folder + "/R"));
  }

  DoorOnFake on;
  std::unique_ptr<DosExec> exec =
      CreateHostDosExec(on.fake.paths, ReadSettings(environ).searchPath, [] { return -1; });
};

TEST(ChildArguments, ArchiverLines) {
  ShortDir shortDir;
  ASSERT_FALSE(shortDir.path().empty());
  std::filesystem::create_directories(shortDir.path() + "/out");
  const std::string absolute = Upper(shortDir.path()) + "/OUT/";  // as the configuration reads
  struct Case {
    const char* what;
    std::string listing, base, switches;
    std::string existing;  // a file there before, in another case (relative to the door)
    std::vector<std::string> expected;  // after --out R --make 2; "@" is the door's dir
    std::string folder;                 // where the archiver ran: the listing's folder
  };
  const Case cases[] = {
      {"absolute POSIX",
       absolute + "NEWFILES.TXT",
       absolute + "NEWFILES",
       "",
       "",
       {shortDir.path() + "/out/NEWFILES.ZIP", "NEWFILES.TXT"},
       shortDir.path() + "/out"},
      {"relative POSIX", "O/N.TXT", "O/N", "", "o/", {"@o/N.ZIP", "N.TXT"}, "@o"},
      {"bare names, one there in another case",
       "NEWFILES.TXT",
       "NEWFILES",
       "-9",
       "newfiles.txt",
       {"-9", "@NEWFILES.ZIP", "newfiles.txt"},
       "@"},
      {"drive letters and switches",
       "D:\\TEMP\\N.TXT",
       "d:\\temp\\N",
       "-x\\*.BAK -b D:\\TMP /tmp",
       "",
       {"-x\\*.BAK", "-b", "@d/TMP", "/tmp", "@d/temp/N.ZIP", "N.TXT"},
       "@d/temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArgumentRig rig;
    if (!c.existing.empty()) {
      if (c.existing.back() == '/') {
        std::filesystem::create_directories(rig.Host(c.existing));
      } else {
        WriteFileBytes(rig.Host(c.existing), "old");
      }
    }
    DoorConfig& config = rig.on.door.config;
    config.ListingPath = c.listing;
    config.ArchiveBase = c.base;
    config.Archivers[1] = {"Z", "ZIP", "ZIP,bin/probe --out R --make 2 " + c.switches};
    rig.WriteListing(c.listing);
    CompressionStep(rig.on.door);

    auto host = [&rig](const std::string& e) {
      return e.rfind("@", 0) == 0 ? rig.Host(e.substr(1)) : e;
    };
    std::vector<std::string> expected{"--out", "R", "--make", "2"};
    for (const std::string& e : c.expected) expected.push_back(host(e));
    // The archiver runs in the listing's folder and gets the listing by its bare name (the
    // name an archive stores), every other file of the door whole.
    const std::string folder = host(c.folder);
    const std::vector<std::string> got = rig.ReportedIn(folder);
    EXPECT_EQ(got, expected);
    ASSERT_GE(got.size(), 2u);
    // The listing the child was given is the one the door wrote; the archive it made is the
    // one the door measured.
    EXPECT_EQ(ReadFileBytes(folder + "/" + got.back()), "the listing");
    EXPECT_EQ(rig.on.door.state.ListingSize, 11);
    EXPECT_EQ(ReadFileBytes(got[got.size() - 2]), kMade);
    EXPECT_EQ(rig.on.door.state.ArchiveSize, static_cast<std::int32_t>(kMade.size()));
    EXPECT_EQ(rig.on.screen.CountWrites(kCutNotice), 0);

    // The door's archive is what "%F" gives the protocol: the same file.
    rig.on.door.state.SysOpMode = false;
    rig.on.door.config.ProtocolCount = 1;
    rig.on.door.config.Protocols[1] = {"Z", "Probe", "Probe,bin/probe --out R -x\\y %F"};
    rig.on.fake.keyboard.Type("Q", 1000);
    EXPECT_THROW(SendArchive(rig.on.door), ProgramEnd);
    const std::vector<std::string> sent = rig.Reported();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], "-x\\y");
    EXPECT_EQ(sent[3], got[got.size() - 2]);
    // Leaving the door deleted the archive by its name, the file the child was given.
    EXPECT_FALSE(FileExists(sent[3]));
  }
}

// A line longer than 80 characters of arguments: the listing's path reaches the archiver as
// the cut left it, resolved like the rest, and the console says so once in the run.
TEST(ChildArguments, CutLine) {
  ArgumentRig rig;
  DoorConfig& config = rig.on.door.config;
  const std::string base = "D:\\" + std::string(30, 'A');     // 33 characters
  const std::string listing = "D:\\" + std::string(36, 'L');  // 39 characters
  config.ArchiveBase = base;
  config.ListingPath = listing;
  config.Archivers[1] = {"Z", "ZIP", "ZIP,bin/probe --out R"};
  rig.WriteListing(listing);
  // "--out R " (8), the archive (37), a blank: the listing keeps 34 of its characters.
  MakeArchive(rig.on.door);
  const std::vector<std::string> expected{"--out", "R",
                                          rig.Host("d/" + std::string(30, 'A') + ".ZIP"),
                                          rig.Host("d/" + std::string(31, 'L'))};
  EXPECT_EQ(rig.Reported(), expected);
  EXPECT_EQ(rig.on.screen.CountWrites(kCutNotice), 1);
  MakeArchive(rig.on.door);
  EXPECT_EQ(rig.Reported(), expected);
  EXPECT_EQ(rig.on.screen.CountWrites(kCutNotice), 1);
}

}  // namespace
}  // namespace tovran::testing
