// The host's DOS file services, path resolver and text files, on real files in a temporary
// directory.
#include "host/host_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/settings.h"
#include "platform/text_files.h"
#include "support/fake_platform.h"
#include "support/fault_files.h"

namespace tovran {
namespace {

using testing::FileExists;
using testing::FolderEntries;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

bool HaveDevFull() {
  struct stat st;
  return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

class HostFilesTest : public ::testing::Test {
 protected:
  HostFilesTest() : paths(dir.path()), files(paths) {}
  TempDir dir;
  HostDosPaths paths;
  HostFiles files;
};

TEST_F(HostFilesTest, FailuresGiveTheirDosErrorNumbers) {
  ::mkdir((dir / "data").c_str(), 0755);
  WriteFileBytes(dir / "data/ten.dat", "0123456789");
  FileHandle h = kNoFile;

  EXPECT_EQ(files.Open("DATA\\NOFILE.DAT", OpenAccess::kRead, h), kDosFileNotFound);
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(files.Open("NODIR\\FILE.DAT", OpenAccess::kRead, h), kDosPathNotFound);
  EXPECT_EQ(files.Open("DATA\\TEN.DAT\\X", OpenAccess::kRead, h), kDosPathNotFound);
  EXPECT_EQ(files.Create("NODIR\\NEW.TXT", h), kDosPathNotFound);
  EXPECT_EQ(files.Open("DATA", OpenAccess::kRead, h), kDosAccessDenied);
  EXPECT_EQ(files.Erase("DATA\\NOFILE.DAT"), kDosFileNotFound);

  // A record that runs past the end, or lies wholly beyond it, is a read past the end.
  ASSERT_EQ(files.Open("DATA\\TEN.DAT", OpenAccess::kRead, h), kDosOk);
  char record[4];
  EXPECT_EQ(ReadRecord(files, h, 1, 4, record), kDosOk);
  EXPECT_EQ(std::string(record, 4), "4567");
  EXPECT_EQ(ReadRecord(files, h, 2, 4, record), kDosReadPastEnd);
  EXPECT_EQ(ReadRecord(files, h, 9, 4, record), kDosReadPastEnd);
  std::size_t got = 99;
  ASSERT_EQ(files.Seek(h, 10), kDosOk);
  EXPECT_EQ(files.Read(h, record, 4, got), kDosOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.Close(h), kDosOk);

  // A handle that is not open, never was, or was closed already.
  for (FileHandle bad : {h, FileHandle{12345}, kNoFile}) {
    std::int64_t n = 0;
    EXPECT_EQ(files.Read(bad, record, 4, got), kDosFileNotOpen) << bad;
    EXPECT_EQ(files.Write(bad, "x", 1), kDosFileNotOpen) << bad;
    EXPECT_EQ(files.Seek(bad, 0), kDosFileNotOpen) << bad;
    EXPECT_EQ(files.Size(bad, n), kDosFileNotOpen) << bad;
    EXPECT_EQ(files.Position(bad, n), kDosFileNotOpen) << bad;
    EXPECT_EQ(files.Close(bad), kDosFileNotOpen) << bad;
    EXPECT_EQ(ReadRecord(files, bad, 0, 4, record), kDosFileNotOpen) << bad;
  }
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST_F(HostFilesTest, WriteToAFullDiskFails) {
  if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full";
  FileHandle h = kNoFile;
  ASSERT_EQ(files.Create("/dev/full", h), kDosOk);
  EXPECT_EQ(files.Write(h, "abc", 3), kDosWriteFailed);
  EXPECT_EQ(files.Close(h), kDosOk);
}

TEST_F(HostFilesTest, CreateWriteSizeAndAttributes) {
  FileHandle h = kNoFile;
  ASSERT_EQ(files.Create("LIST.TXT", h), kDosOk);
  ASSERT_EQ(files.Write(h, "hello", 5), kDosOk);
  std::int64_t size = 0, at = 0;
  EXPECT_EQ(files.Size(h, size), kDosOk);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(files.Position(h, at), kDosOk);
  EXPECT_EQ(at, 5);
  ASSERT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "LIST.TXT"), "hello");

  // Creating it again empties it.
  ASSERT_EQ(files.Create("LIST.TXT", h), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "LIST.TXT"), "");

  struct stat st;
  ASSERT_EQ(files.SetAttributes("LIST.TXT", kAttrReadOnly), kDosOk);
  ASSERT_EQ(::stat((dir / "LIST.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // As under DOS, a read-only file is neither emptied, nor opened for writing, nor erased,
  // whoever runs the door (root included): the mode bits decide, not the right to write.
  WriteFileBytes(dir / "LIST.TXT", "kept");
  ASSERT_EQ(::chmod((dir / "LIST.TXT").c_str(), 0444), 0);
  EXPECT_EQ(files.Create("LIST.TXT", h), kDosAccessDenied);
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(files.Open("LIST.TXT", OpenAccess::kWrite, h), kDosAccessDenied);
  EXPECT_EQ(files.Open("LIST.TXT", OpenAccess::kReadWrite, h), kDosAccessDenied);
  EXPECT_EQ(files.Erase("list.txt"), kDosAccessDenied);
  EXPECT_EQ(ReadFileBytes(dir / "LIST.TXT"), "kept");
  ASSERT_EQ(files.Open("LIST.TXT", OpenAccess::kRead, h), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  // Nor is anything erased that is not a file: a FIFO (or a device) put where a listing goes.
  ASSERT_EQ(::mkfifo((dir / "FIFO.TXT").c_str(), 0644), 0);
  EXPECT_EQ(files.Erase("FIFO.TXT"), kDosAccessDenied);
  ASSERT_EQ(::lstat((dir / "FIFO.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(files.SetAttributes("LIST.TXT", kAttrNormal), kDosOk);
  ASSERT_EQ(::stat((dir / "LIST.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);
  EXPECT_EQ(files.SetAttributes("GONE.TXT", kAttrNormal), kDosFileNotFound);

  EXPECT_EQ(files.Erase("list.txt"), kDosOk);
  EXPECT_FALSE(FileExists(dir / "LIST.TXT"));
}

// Create-new never opens what a name already stands for: a file, a link to a file, or a
// link to nothing, which must not come into being through it.
TEST_F(HostFilesTest, CreateNewRefusesEveryExistingNameAndFollowsNoLink) {
  WriteFileBytes(dir / "users.dat", "the BBS's users");
  WriteFileBytes(dir / "OLD.$$$", "old");
  ASSERT_EQ(::symlink((dir / "users.dat").c_str(), (dir / "LINK.$$$").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "made.dat").c_str(), (dir / "DANGLING.$$$").c_str()), 0);
  FileHandle h = kNoFile;
  for (const char* name : {"OLD.$$$", "old.$$$", "LINK.$$$", "DANGLING.$$$"}) {
    EXPECT_EQ(files.CreateNew(name, h), kDosFileExists) << name;
    EXPECT_EQ(h, kNoFile) << name;
  }
  EXPECT_EQ(ReadFileBytes(dir / "users.dat"), "the BBS's users");
  EXPECT_EQ(ReadFileBytes(dir / "OLD.$$$"), "old");
  EXPECT_FALSE(FileExists(dir / "made.dat"));
  EXPECT_EQ(files.CreateNew("NODIR\\NEW.$$$", h), kDosPathNotFound);

  ::umask(022);
  ASSERT_EQ(files.CreateNew("NEW.$$$", h), kDosOk);
  ASSERT_EQ(files.Write(h, "image", 5), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  struct stat st;
  ASSERT_EQ(::lstat((dir / "NEW.$$$").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(dir / "NEW.$$$"), "image");

  // Attributes are not set through a link; erasing a link removes the link alone.
  EXPECT_EQ(files.SetAttributes("LINK.$$$", kAttrReadOnly), kDosAccessDenied);
  ASSERT_EQ(::stat((dir / "users.dat").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);
  EXPECT_EQ(files.Erase("LINK.$$$"), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "users.dat"), "the BBS's users");
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST_F(HostFilesTest, EachOpenGetsTheAccessAskedFor) {
  WriteFileBytes(dir / "rec.dat", "abcd");
  FileHandle h = kNoFile;
  char buffer[4];
  std::size_t got = 0;

  // For reading: the handle cannot write.
  ASSERT_EQ(files.Open("REC.DAT", OpenAccess::kRead, h), kDosOk);
  EXPECT_EQ(files.Write(h, "x", 1), kDosAccessDenied);
  EXPECT_EQ(files.Read(h, buffer, 4, got), kDosOk);
  EXPECT_EQ(std::string(buffer, got), "abcd");
  ASSERT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "rec.dat"), "abcd");

  // For writing: the handle cannot read; what it writes goes over the start, nothing is cut.
  ASSERT_EQ(files.Open("REC.DAT", OpenAccess::kWrite, h), kDosOk);
  EXPECT_EQ(files.Read(h, buffer, 4, got), kDosAccessDenied);
  EXPECT_EQ(files.Write(h, "W", 1), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "rec.dat"), "Wbcd");

  // For both.
  ASSERT_EQ(files.Open("REC.DAT", OpenAccess::kReadWrite, h), kDosOk);
  EXPECT_EQ(files.Read(h, buffer, 2, got), kDosOk);
  EXPECT_EQ(std::string(buffer, got), "Wb");
  EXPECT_EQ(files.Write(h, "RW", 2), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "rec.dat"), "WbRW");
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST_F(HostFilesTest, CheckedCloseForgetsTheHandleAndReportsTheClose) {
  FileHandle h = kNoFile;
  EXPECT_EQ(CloseChecked(files, h), kDosOk);  // nothing open, nothing to report
  ASSERT_EQ(files.Create("A.TXT", h), kDosOk);
  const FileHandle was = h;
  EXPECT_EQ(CloseChecked(files, h), kDosOk);
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(files.OpenCount(), 0u);

  // A close that fails is reported, and the handle is forgotten all the same.
  h = was;
  EXPECT_EQ(CloseChecked(files, h), kDosFileNotOpen);
  EXPECT_EQ(h, kNoFile);
  // The quiet close reports nothing and forgets it too.
  h = was;
  CloseQuietly(files, h);
  EXPECT_EQ(h, kNoFile);

  // Of two steps that both ran, the first failure is the one reported.
  EXPECT_EQ(FirstError(kDosReadPastEnd, kDosFileNotOpen), kDosReadPastEnd);
  EXPECT_EQ(FirstError(kDosOk, kDosFileNotOpen), kDosFileNotOpen);
  EXPECT_EQ(FirstError(kDosOk, kDosOk), kDosOk);
}

TEST(HostDosPaths, DrivesBackslashesAndCase) {
  TempDir dir;
  ::mkdir((dir / "bbs").c_str(), 0755);
  ::mkdir((dir / "bbs/data").c_str(), 0755);
  WriteFileBytes(dir / "bbs/data/users.dat", "");
  WriteFileBytes(dir / "bbs/data/Exact.Dat", "");
  HostDosPaths paths(dir / "bbs");
  paths.MapDrive('c', dir.path());

  struct Case {
    const char* dos;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\BBS\\DATA\\USERS.DAT", dir / "bbs/data/users.dat"},
      {"c:\\Bbs\\Data\\Users.Dat", dir / "bbs/data/users.dat"},
      {"C:/bbs/data/users.dat", dir / "bbs/data/users.dat"},
      {"C:\\BBS\\DATA\\Exact.Dat", dir / "bbs/data/Exact.Dat"},
      {"C:\\BBS\\DATA\\EXACT.DAT", dir / "bbs/data/Exact.Dat"},
      // Without a drive the door's current directory is the start.
      {"DATA\\USERS.DAT", dir / "bbs/data/users.dat"},
      // Nothing matches: the spelling given is kept.
      {"C:\\BBS\\NEWDIR\\FILE.TXT", dir / "bbs/NEWDIR/FILE.TXT"},
      {"C:\\BBS\\DATA\\", dir / "bbs/data/"},
      // An unmapped drive letter stands for the host's root.
      {"Q:\\", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(paths.Resolve(c.dos), c.host) << c.dos;
}

// A path is looked up on the disk once and kept; an open through a kept path that no longer
// holds is not a failure as long as the disk has the file under another spelling.
TEST_F(HostFilesTest, PathsAreKeptUntilForgottenOrAnOpenThroughThemFails) {
  ::mkdir((dir / "data").c_str(), 0755);
  WriteFileBytes(dir / "data/Mixed.DIR", "x");
  EXPECT_EQ(paths.Resolve("DATA\\MIXED.DIR"), dir / "data/Mixed.DIR");
  std::filesystem::rename(dir / "data/Mixed.DIR", dir / "data/mixed.dir");
  EXPECT_EQ(paths.Resolve("DATA\\MIXED.DIR"), dir / "data/Mixed.DIR") << "kept";

  FileHandle h = kNoFile;
  ASSERT_EQ(files.Open("DATA\\MIXED.DIR", OpenAccess::kRead, h), kDosOk);
  EXPECT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(paths.Resolve("DATA\\MIXED.DIR"), dir / "data/mixed.dir") << "looked up anew";

  // The folder renamed: the files in it are found again too.
  std::filesystem::rename(dir / "data", dir / "Data");
  ASSERT_EQ(files.Open("DATA\\MIXED.DIR", OpenAccess::kRead, h), kDosOk);
  EXPECT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(paths.Resolve("DATA\\OTHER.DIR"), dir / "Data/OTHER.DIR");

  // A new pass forgets everything.
  std::filesystem::rename(dir / "Data/mixed.dir", dir / "Data/MIXED.dir");
  paths.ForgetResolved();
  EXPECT_EQ(paths.Resolve("DATA\\MIXED.DIR"), dir / "Data/MIXED.dir");

  // A file created is created under the name the disk has now: no twin beside it.
  std::filesystem::rename(dir / "Data/MIXED.dir", dir / "Data/mixed.DIR");
  ASSERT_EQ(files.Create("DATA\\MIXED.DIR", h), kDosOk);
  EXPECT_EQ(files.Close(h), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "Data/mixed.DIR"), "");
  EXPECT_FALSE(FileExists(dir / "Data/MIXED.dir"));
  // A file that is not there is still not found.
  EXPECT_EQ(files.Open("DATA\\GONE.DIR", OpenAccess::kRead, h), kDosFileNotFound);
  EXPECT_EQ(files.OpenCount(), 0u);
}

// A name opened as written, before any lookup, reaches the file Resolve would have found; a
// name the disk spells otherwise is still looked up, and what the shortcut offers is what
// Resolve answers for a name that is there as written.
TEST_F(HostFilesTest, NamesAsWrittenOpenTheFileTheLookupWouldFind) {
  ::mkdir((dir / "data").c_str(), 0755);
  WriteFileBytes(dir / "data/AREA1.DIR", "exact");
  WriteFileBytes(dir / "data/area2.dir", "other case");
  const std::string written = paths.AsWritten("DATA\\AREA1.DIR");
  EXPECT_EQ(written, paths.Resolve("DATA\\AREA1.DIR"));
  EXPECT_EQ(paths.AsWritten("DATA\\"), "") << "no name";
  EXPECT_EQ(paths.AsWritten("DATA\\AREA1.DIR"), "") << "kept already";

  struct Case {
    const char* dos;
    DosError result;
    const char* bytes;
  };
  const Case cases[] = {
      {"DATA\\AREA1.DIR", kDosOk, "exact"},        {"data\\Area1.Dir", kDosOk, "exact"},
      {"DATA\\AREA2.DIR", kDosOk, "other case"},   {"DATA\\AREA3.DIR", kDosFileNotFound, ""},
      {"NODATA\\AREA1.DIR", kDosPathNotFound, ""},
  };
  for (const Case& c : cases) {
    paths.ForgetResolved();
    FileHandle h = kNoFile;
    ASSERT_EQ(files.Open(c.dos, OpenAccess::kRead, h), c.result) << c.dos;
    if (c.result != kDosOk) continue;
    char buffer[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(files.Read(h, buffer, sizeof buffer, got), kDosOk);
    EXPECT_EQ(std::string(buffer, got), c.bytes) << c.dos;
    EXPECT_EQ(files.Close(h), kDosOk);
  }
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST(HostDosPaths, DrivesFromTheEnvironment) {
  TempDir dir;
  ::mkdir((dir / "files").c_str(), 0755);
  HostDosPaths paths;
  // Only upper-case letters are read.
  paths.MapDrives(ReadSettings({"TOVRAN_DRIVE_D=" + dir.path(), "TOVRAN_DRIVE_e=/nowhere"}).drives);
  EXPECT_EQ(paths.Resolve("D:\\FILES"), dir / "files");
  EXPECT_EQ(paths.Resolve("d:\\Files"), dir / "files");
  EXPECT_EQ(paths.Resolve("E:\\X"), "/X");
}

TEST_F(HostFilesTest, NewFilesKeepTheirSpellingWithoutMakingTwins) {
  ::mkdir((dir / "listing").c_str(), 0755);
  WriteFileBytes(dir / "listing/readme.txt", "old");
  FileHandle h = kNoFile;

  // The directory is found whatever its case; the new file is spelled as asked.
  ASSERT_EQ(files.Create("LISTING\\New.TXT", h), kDosOk);
  ASSERT_EQ(files.Write(h, "new", 3), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);
  // An existing file in another case is the one created over.
  ASSERT_EQ(files.Create("Listing\\README.TXT", h), kDosOk);
  ASSERT_EQ(files.Write(h, "fresh", 5), kDosOk);
  ASSERT_EQ(files.Close(h), kDosOk);

  EXPECT_EQ(FolderEntries(dir / "listing"), (std::vector<std::string>{"New.TXT", "readme.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "listing/readme.txt"), "fresh");
  EXPECT_EQ(paths.Resolve("listing\\NEW.txt"), dir / "listing/New.TXT");
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"listing"}));
}

TEST_F(HostFilesTest, TextReaderLines) {
  struct Case {
    const char* name;
    std::string content;
    std::size_t capacity;
    std::vector<std::string> lines;  // the lines read before the end
  };
  const Case cases[] = {
      {"crlf", "one\r\ntwo\r\n", 255, {"one", "two"}},
      {"lf", "one\ntwo\n", 255, {"one", "two"}},
      {"cr", "one\rtwo\r", 255, {"one", "two"}},
      {"empty lines", "\r\n\n\rx", 255, {"", "", "", "x"}},
      {"no final line end", "one\r\nlast", 255, {"one", "last"}},
      {"ctrl-z ends the file",
       "one\r\ntwo\x1a"
       "three\r\n",
       255,
       {"one", "two"}},
      {"capacity cuts, the rest of the line is skipped", "abcdefgh\r\nxyz\r\n", 3, {"abc", "xyz"}},
      {"empty file", "", 255, {}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "t.txt", c.content);
    TextReader reader;
    ASSERT_EQ(reader.Open(files, "T.TXT"), kDosOk) << c.name;
    EXPECT_TRUE(reader.IsOpen());
    std::vector<std::string> got;
    while (!reader.AtEnd()) got.push_back(reader.ReadLine(c.capacity));
    EXPECT_EQ(got, c.lines) << c.name;
    // Past the end every line is empty.
    EXPECT_EQ(reader.ReadLine(), "") << c.name;
    EXPECT_EQ(reader.ReadLine(), "") << c.name;
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
  }
  TextReader reader;
  EXPECT_EQ(reader.Open(files, "MISSING.TXT"), kDosFileNotFound);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST_F(HostFilesTest, TextWriterWritesCrLfLines) {
  TextWriter writer;
  EXPECT_EQ(writer.Write("x"), kDosFileNotOpen);
  ASSERT_EQ(writer.Create(files, "OUT.TXT"), kDosOk);
  ASSERT_EQ(writer.WriteLine("first"), kDosOk);
  ASSERT_EQ(writer.Write("sec"), kDosOk);
  ASSERT_EQ(writer.WriteLine("ond"), kDosOk);
  std::string big(5000, 'z');
  ASSERT_EQ(writer.Write(big), kDosOk);
  ASSERT_EQ(writer.Close(), kDosOk);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(ReadFileBytes(dir / "OUT.TXT"), "first\r\nsecond\r\n" + big);
  EXPECT_EQ(writer.Close(), kDosFileNotOpen);
  EXPECT_EQ(files.OpenCount(), 0u);
}

// Lines put straight into the buffer and lines written go out together, in writes of whole
// blocks (a multiple of the page size) while the file grows, the rest at the close.
TEST_F(HostFilesTest, TextWriterWritesWholeBlocksWhateverTheLinesLengths) {
  static_assert(TextWriter::kBlockSize % 4096 == 0);
  testing::FaultFiles logged(files);
  TextWriter writer;
  EXPECT_EQ(writer.Room(), nullptr);
  ASSERT_EQ(writer.Create(logged, "OUT.TXT"), kDosOk);
  std::string expected;
  for (int i = 0; expected.size() < 3 * TextWriter::kBlockSize + 1000; ++i) {
    std::string line =
        "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
    if (i % 2) {
      ASSERT_EQ(writer.WriteLine(line), kDosOk);
    } else {
      char* room = writer.Room();
      ASSERT_NE(room, nullptr);
      line.copy(room, line.size());
      room[line.size()] = '\r';
      room[line.size() + 1] = '\n';
      ASSERT_EQ(writer.Commit(line.size() + 2), kDosOk);
    }
    expected += line + "\r\n";
  }
  // One text longer than a block goes out in blocks too.
  std::string big(2 * TextWriter::kBlockSize + 5, 'b');
  ASSERT_EQ(writer.Write(big), kDosOk);
  expected += big;
  ASSERT_EQ(writer.Close(), kDosOk);
  EXPECT_TRUE(ReadFileBytes(dir / "OUT.TXT") == expected);
  std::vector<std::size_t> writes;
  for (const testing::FileCall& call : logged.calls) {
    if (call.op == testing::FileOp::kWrite) writes.push_back(call.count);
  }
  ASSERT_FALSE(writes.empty());
  for (std::size_t i = 0; i + 1 < writes.size(); ++i)
    EXPECT_EQ(writes[i], TextWriter::kBlockSize) << i;
  EXPECT_EQ(writes.size(), expected.size() / TextWriter::kBlockSize + 1);
  EXPECT_EQ(writes.back(), expected.size() % TextWriter::kBlockSize);
}

TEST_F(HostFilesTest, TextWriterReportsAFullDisk) {
  if (!HaveDevFull()) GTEST_SKIP() << "no /dev/full";
  TextWriter writer;
  ASSERT_EQ(writer.Create(files, "/dev/full"), kDosOk);
  // Small writes only fill the buffer; the failure shows when it goes to the disk.
  EXPECT_EQ(writer.WriteLine("line"), kDosOk);
  EXPECT_EQ(writer.Flush(), kDosWriteFailed);
  EXPECT_EQ(writer.WriteLine("more"), kDosOk);
  EXPECT_EQ(writer.Close(), kDosWriteFailed);
  EXPECT_FALSE(writer.IsOpen());
  // A write large enough to go out at once fails at once.
  ASSERT_EQ(writer.Create(files, "/dev/full"), kDosOk);
  EXPECT_EQ(writer.Write(std::string(TextWriter::kBlockSize, 'z')), kDosWriteFailed);
  writer.Abandon();
  EXPECT_EQ(files.OpenCount(), 0u);
}

// Only a regular file is data: whatever else stands in its place is turned away at once, as a
// file that cannot be opened, and never holds the door in the open.
TEST_F(HostFilesTest, OnlyRegularFilesOpen) {
  ::mkdir((dir / "folder").c_str(), 0755);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "null").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "link-to-fifo").c_str()), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string sockPath = dir / "sock";
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::copy(sockPath.begin(), sockPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WriteFileBytes(dir / "plain", "a regular file\r\n");

  struct Case {
    const char* path;
    DosError expected;
  };
  const Case cases[] = {
      {"FIFO", kDosAccessDenied},
      {"ZERO", kDosAccessDenied},
      {"NULL", kDosAccessDenied},
      {"FOLDER", kDosAccessDenied},
      {"LINK-TO-FIFO", kDosAccessDenied},
      {"SOCK", kDosAccessDenied},
      {"PLAIN", kDosOk},
  };
  for (const Case& c : cases) {
    for (OpenAccess access : {OpenAccess::kRead, OpenAccess::kReadWrite}) {
      FileHandle h = kNoFile;
      EXPECT_EQ(files.Open(c.path, access, h), c.expected) << c.path;
      if (c.expected == kDosOk) {
        EXPECT_NE(h, kNoFile);
        EXPECT_EQ(files.Close(h), kDosOk);
      } else {
        EXPECT_EQ(h, kNoFile) << c.path;
      }
    }
    TextReader reader;
    EXPECT_EQ(reader.Open(files, c.path), c.expected) << c.path;
    EXPECT_EQ(reader.IsOpen(), c.expected == kDosOk) << c.path;
  }
  ::close(sock);
  EXPECT_EQ(files.OpenCount(), 0u);
}

// A NUL is never the end of a path: the host would open the shorter name.
TEST_F(HostFilesTest, NulInAPathIsAnError) {
  WriteFileBytes(dir / "users.dat", "the users");
  const std::string withNul("USERS.DAT\0XY", 12);
  FileHandle h = kNoFile;
  EXPECT_EQ(files.Open(withNul, OpenAccess::kRead, h), kDosPathNotFound);
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(files.Create(withNul, h), kDosPathNotFound);
  EXPECT_EQ(files.Create(std::string("NEW\0.DIR", 8), h), kDosPathNotFound);
  EXPECT_EQ(files.Erase(withNul), kDosPathNotFound);
  EXPECT_EQ(files.SetAttributes(withNul, kAttrReadOnly), kDosPathNotFound);
  TextReader reader;
  EXPECT_EQ(reader.Open(files, withNul), kDosPathNotFound);
  EXPECT_EQ(ReadFileBytes(dir / "users.dat"), "the users");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"users.dat"});
  EXPECT_EQ(files.OpenCount(), 0u);
}

// Counts what the reader asks of the file services.
class CountingFiles : public HostFiles {
 public:
  using HostFiles::HostFiles;
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    ++reads;
    largest = std::max(largest, count);
    return HostFiles::Read(handle, buffer, count, got);
  }
  int reads = 0;
  std::size_t largest = 0;
};

// A text file is read a block at a time, whatever its size: opening reads one block, and a
// line of 64 MB without a line end is passed over in blocks, keeping only what is asked for.
TEST_F(HostFilesTest, TextReaderReadsInBlocks) {
  const std::string host = dir / "huge.txt";
  {
    // Sparse: a hole of 64 MB (NULs, no line end), then two short lines.
    WriteFileBytes(host, "");
    ASSERT_EQ(::truncate(host.c_str(), 64 << 20), 0);
    FILE* f = std::fopen(host.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("\r\nsecond\r\nthird", f);
    std::fclose(f);
  }
  CountingFiles counting(paths);
  TextReader reader;
  ASSERT_EQ(reader.Open(counting, "HUGE.TXT"), kDosOk);
  EXPECT_EQ(counting.reads, 1);
  EXPECT_LE(counting.largest, 64u * 1024);
  EXPECT_EQ(reader.ReadLine(80), std::string(80, '\0'));
  EXPECT_GT(counting.reads, 1000);
  EXPECT_LE(counting.largest, 64u * 1024);
  EXPECT_EQ(reader.ReadLine(80), "second");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(80), "third");
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
  EXPECT_EQ(counting.OpenCount(), 0u);
}

// The pass's lock: created when asked, held until closed, refused while another holds it; a
// device has nothing to lock.
TEST_F(HostFilesTest, OpenLockedHoldsAnExclusiveLock) {
  FileHandle first = kNoFile, second = kNoFile;
  EXPECT_EQ(files.OpenLocked("LIST.TXT", false, first), kDosFileNotFound);
  EXPECT_EQ(first, kNoFile);
  EXPECT_FALSE(FileExists(dir / "LIST.TXT"));
  ASSERT_EQ(files.OpenLocked("LIST.TXT", true, first), kDosOk);
  EXPECT_NE(first, kNoFile);
  EXPECT_EQ(ReadFileBytes(dir / "LIST.TXT"), "");
  // Another holder, through services of its own as another door would be.
  HostFiles other(paths);
  EXPECT_EQ(other.OpenLocked("LIST.TXT", true, second), kDosAccessDenied);
  EXPECT_EQ(second, kNoFile);
  // The holder's own writing goes on beside the lock.
  FileHandle writing = kNoFile;
  ASSERT_EQ(files.Create("LIST.TXT", writing), kDosOk);
  EXPECT_EQ(files.Write(writing, "text", 4), kDosOk);
  EXPECT_EQ(files.Close(writing), kDosOk);
  EXPECT_EQ(other.OpenLocked("LIST.TXT", false, second), kDosAccessDenied);
  EXPECT_EQ(files.Close(first), kDosOk);
  ASSERT_EQ(other.OpenLocked("LIST.TXT", false, second), kDosOk);
  EXPECT_EQ(other.Close(second), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "LIST.TXT"), "text");
  // A device, and a name the host would cut short.
  ASSERT_EQ(::symlink("/dev/null", (dir / "null").c_str()), 0);
  EXPECT_EQ(files.OpenLocked("NULL", false, first), kDosOk);
  EXPECT_EQ(first, kNoFile);
  EXPECT_EQ(files.OpenLocked(std::string("LIST.TXT\0X", 10), true, first), kDosPathNotFound);
  // The answers Create and Open give for a name that is not there, or lies nowhere.
  EXPECT_EQ(files.OpenLocked("", true, first), kDosPathNotFound);
  EXPECT_EQ(files.OpenLocked("", false, first), kDosFileNotFound);
  EXPECT_EQ(files.OpenLocked("NODIR\\LIST.TXT", true, first), kDosPathNotFound);
  EXPECT_EQ(files.OpenCount(), 0u);
}

// Fails every read of a handle after the first.
class FailingSecondRead : public HostFiles {
 public:
  using HostFiles::HostFiles;
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    if (++reads > 1) {
      got = 0;
      return kDosReadPastEnd;
    }
    return HostFiles::Read(handle, buffer, count, got);
  }
  int reads = 0;
};

// A read that fails part way through ends the file there and is kept for the reader's owner:
// a failed step, which the door does not take for the file's end.
TEST_F(HostFilesTest, TextReaderKeepsAReadFailure) {
  WriteFileBytes(dir / "long.txt", std::string(5000, 'a') + "\r\nlast\r\n");
  FailingSecondRead failing(paths);
  TextReader reader;
  ASSERT_EQ(reader.Open(failing, "LONG.TXT"), kDosOk);
  EXPECT_EQ(reader.LastError(), kDosOk);
  EXPECT_EQ(reader.ReadLine(10), std::string(10, 'a'));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.LastError(), kDosReadPastEnd);
  reader.Close();
  EXPECT_EQ(reader.LastError(), kDosOk);
  // A failure of the first read is the open's.
  failing.reads = 1;
  EXPECT_EQ(reader.Open(failing, "LONG.TXT"), kDosReadPastEnd);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(failing.OpenCount(), 0u);
}

// A door killed by a signal leaves none of a file it was still making; what it had finished,
// what it only read, and a device it wrote to stay.
TEST_F(HostFilesTest, AFatalSignalErasesFilesStillBeingMade) {
  for (int signalNumber : {SIGQUIT, SIGSEGV, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    WriteFileBytes(dir / "read.txt", "only read");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostFiles own(paths);
      FileHandle done = kNoFile, half = kNoFile, read = kNoFile, device = kNoFile;
      if (own.Create("DONE.TXT", done) != kDosOk || own.Write(done, "whole", 5) != kDosOk ||
          own.Close(done) != kDosOk || own.Create("HALF.TXT", half) != kDosOk ||
          own.Write(half, "half", 4) != kDosOk ||
          own.Open("READ.TXT", OpenAccess::kRead, read) != kDosOk ||
          own.Create("/dev/null", device) != kDosOk)
        ::_exit(97);
      ::raise(signalNumber);
      ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 97 || WEXITSTATUS(status) == 98))
        << status;
    EXPECT_EQ(ReadFileBytes(dir / "DONE.TXT"), "whole");
    EXPECT_EQ(ReadFileBytes(dir / "read.txt"), "only read");
    EXPECT_TRUE(FileExists("/dev/null"));
    // SIGTERM is the door's own request to stop, answered by the door itself: nothing is
    // erased behind its back.
    EXPECT_EQ(FileExists(dir / "HALF.TXT"), signalNumber == SIGTERM);
    std::filesystem::remove(dir / "HALF.TXT");
    std::filesystem::remove(dir / "DONE.TXT");
  }
}

// A name the door writes that is not a file of its own (a link at the name, another name of a
// file, a file the run opened as the BBS's) is refused by Create, OpenLocked and Erase alike:
// access denied, the reason told, nothing made, emptied or taken away.
TEST_F(HostFilesTest, AFileNotTheDoorsOwnIsNeverWrittenNorErased) {
  enum Plant { kLinkToBbs, kDangling, kHardLinkToBbs, kHardLinkElsewhere, kBbsThroughFolder };
  const struct {
    Plant plant;
    std::string name;    // the DOS name the door writes
    std::string reason;  // DIR for the folder
  } kCases[] = {
      {kLinkToBbs, "LIST.TXT", "a symbolic link to DIR/data/users.dat"},
      {kDangling, "LIST.TXT", "a symbolic link to DIR/made.txt, which is not there"},
      {kHardLinkToBbs, "LIST.TXT", "the BBS's file DIR/data/users.dat"},
      {kHardLinkElsewhere, "LIST.TXT", "a file with 2 names (hard links)"},
      {kBbsThroughFolder, "LINK\\USERS.DAT", "the BBS's file DIR/data/users.dat"},
  };
  const std::string kUsers = "the caller's records";
  for (int op = 0; op < 3; ++op) {
    for (const auto& c : kCases) {
      TempDir temp;
      const std::string root = std::filesystem::canonical(temp.path()).string();
      HostDosPaths p(root);
      HostFiles f(p);
      std::filesystem::create_directory(root + "/data");
      WriteFileBytes(root + "/data/users.dat", kUsers);
      WriteFileBytes(root + "/other.txt", "another's");
      const std::string at = root + "/LIST.TXT";
      switch (c.plant) {
        case kLinkToBbs:
          ASSERT_EQ(::symlink((root + "/data/users.dat").c_str(), at.c_str()), 0);
          break;
        case kDangling:
          ASSERT_EQ(::symlink((root + "/made.txt").c_str(), at.c_str()), 0);
          break;
        case kHardLinkToBbs:
          ASSERT_EQ(::link((root + "/data/users.dat").c_str(), at.c_str()), 0);
          break;
        case kHardLinkElsewhere:
          ASSERT_EQ(::link((root + "/other.txt").c_str(), at.c_str()), 0);
          break;
        case kBbsThroughFolder:
          ASSERT_EQ(::symlink((root + "/data").c_str(), (root + "/link").c_str()), 0);
          break;
      }
      FileHandle bbs = kNoFile;
      ASSERT_EQ(f.OpenRecord("DATA\\USERS.DAT", bbs), kDosOk);
      FileHandle handle = kNoFile;
      const DosError err = op == 0   ? f.Create(c.name, handle)
                           : op == 1 ? f.OpenLocked(c.name, true, handle)
                                     : f.Erase(c.name);
      const std::string what = std::to_string(op) + " " + c.name + " " + c.reason;
      std::string reason = c.reason;
      if (std::size_t dirAt = reason.find("DIR"); dirAt != std::string::npos)
        reason.replace(dirAt, 3, root);
      // Erase takes a link away itself, whatever it leads to: only names of files go unerased.
      const bool link = c.plant == kLinkToBbs || c.plant == kDangling;
      if (op == 2 && link) {
        EXPECT_EQ(err, kDosOk) << what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(at))) << what;
      } else {
        EXPECT_EQ(err, kDosAccessDenied) << what;
        EXPECT_EQ(handle, kNoFile) << what;
        EXPECT_EQ(f.NotOwnReason(), reason) << what;
      }
      EXPECT_EQ(ReadFileBytes(root + "/data/users.dat"), kUsers) << what;
      EXPECT_EQ(ReadFileBytes(root + "/other.txt"), "another's") << what;
      EXPECT_FALSE(FileExists(root + "/made.txt")) << what;
      EXPECT_EQ(f.Close(bbs), kDosOk);
      EXPECT_EQ(f.OpenCount(), 0u) << what;
    }
  }
}

// What stays open to the door: a file of its own in a folder reached through a link, a link
// to a device (writing there writes no file), and the listing's lock and its writing together.
TEST_F(HostFilesTest, ItsOwnFilesStillOpenThroughFolderLinksAndDeviceLinks) {
  std::filesystem::create_directory(dir / "disk");
  ASSERT_EQ(::symlink((dir / "disk").c_str(), (dir / "board").c_str()), 0);
  FileHandle lock = kNoFile;
  FileHandle handle = kNoFile;
  ASSERT_EQ(files.OpenLocked("BOARD\\LIST.TXT", true, lock), kDosOk);
  ASSERT_EQ(files.Create("BOARD\\LIST.TXT", handle), kDosOk);
  EXPECT_EQ(files.NotOwnReason(), "");
  EXPECT_EQ(files.Write(handle, "listed", 6), kDosOk);
  EXPECT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(files.Close(lock), kDosOk);
  EXPECT_EQ(ReadFileBytes(dir / "disk/LIST.TXT"), "listed");
  ASSERT_EQ(::symlink("/dev/null", (dir / "NUL.TXT").c_str()), 0);
  ASSERT_EQ(files.Create("NUL.TXT", handle), kDosOk);
  EXPECT_EQ(files.Write(handle, "gone", 4), kDosOk);
  EXPECT_EQ(files.Close(handle), kDosOk);
  EXPECT_EQ(files.OpenLocked("NUL.TXT", true, lock), kDosOk);
  EXPECT_EQ(lock, kNoFile);
}

}  // namespace
}  // namespace tovran
