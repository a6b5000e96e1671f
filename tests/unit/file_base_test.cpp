// The file-area records decoded at their offsets, and the readers on real files: short and
// missing files, created files, and the handles they leave.
#include "boards/renegade/file_base.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "board/bbs_fixture.h"
#include "door/listing_fixture.h"
#include "platform/files_wrapper.h"
#include "run/context.h"
#include "support/fake_platform.h"

namespace tovran {
namespace {

using namespace tovran::testing;

TEST(FileBaseRecords, DecodedAtTheirOffsetsAndNothingElse) {
  FixtureArea area{"|09Games", "GAMES", "S20", "FA"};
  area.fillUnused = 0xEE;
  std::string bytes = EncodeFileBaseRecord(area);
  ASSERT_EQ(bytes.size(), 237u);
  FileBaseRecord r = DecodeFileBaseRecord(bytes);
  EXPECT_EQ(r.name.View(), "|09Games");
  EXPECT_EQ(r.fileName.View(), "GAMES");
  EXPECT_EQ(r.acs.View(), "S20");
  EXPECT_EQ(r.acs2.View(), "FA");

  // A length byte that runs past the record takes no byte beyond offset 236.
  bytes[206] = static_cast<char>(250);
  r = DecodeFileBaseRecord(bytes);
  EXPECT_EQ(r.acs2.size(), 30u);
  EXPECT_EQ(r.acs2.View().substr(0, 2), "FA");
  EXPECT_EQ(r.acs2.View().substr(2), std::string(28, '\xEE'));
}

TEST(FileRecords, DecodedAtTheirOffsetsAndNothingElse) {
  FixtureFile file{"TOOLS.ZIP", "Handy |03tools", -100, 65535, 14410, 7, 0x05};
  file.fillUnused = 0xFF;
  std::string bytes = EncodeFileRecord(file);
  ASSERT_EQ(bytes.size(), 146u);
  const FileRecordView r{bytes};
  EXPECT_EQ(r.FileName(), "TOOLS.ZIP");
  EXPECT_EQ(r.Description(), "Handy |03tools");
  EXPECT_EQ(r.Cts(), -100);
  EXPECT_EQ(r.Blocks(), 65535);
  EXPECT_EQ(r.DateNumber(), 14410);
  EXPECT_EQ(r.ExtendedIndex(), 7);
  EXPECT_EQ(r.Status(), 0x05);

  FixtureFile none{"A.B", "", 0, 0, 0, -1, 0};
  const std::string noneBytes = EncodeFileRecord(none);
  EXPECT_EQ(FileRecordView{noneBytes}.ExtendedIndex(), -1);
}

TEST(FileRecords, KilobytesRoundHalvesUp) {
  struct Case {
    std::uint16_t blocks;
    std::int32_t kilobytes;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{11, 1}, Case{12, 2}, Case{20, 3},
                        Case{782, 98}, Case{65535, 8192}}) {
    EXPECT_EQ(KilobytesOf(c.blocks), c.kilobytes) << c.blocks << " blocks";
  }
}

TEST(ExtendedDescRecords, FourLinesOfFifty) {
  FixtureExtended ext{{"one", std::string(60, 'x'), "", "four"}};
  std::string bytes = EncodeExtendedRecord(ext);
  ASSERT_EQ(bytes.size(), 204u);
  ExtendedDescRecord r = DecodeExtendedDescRecord(bytes);
  EXPECT_EQ(r.lines[0].View(), "one");
  EXPECT_EQ(r.lines[1].View(), std::string(50, 'x'));
  EXPECT_EQ(r.lines[2].View(), "");
  EXPECT_EQ(r.lines[3].View(), "four");
}

class RecordReaders : public ::testing::Test {
 protected:
  RecordReaders() : fake(dir.path()), door(fake.Services()) {
    std::filesystem::create_directories(dir / "DATA");
    door.state.DataPath = "DATA\\";
  }
  std::string Data(std::string_view name) { return dir / ("DATA/" + std::string(name)); }

  TempDir dir;
  FakePlatform fake;
  Door door;
};

TEST_F(RecordReaders, FileBasesInOrderUntilNoWholeRecordIsLeft) {
  std::string bases = EncodeFileBaseRecord({"One", "ONE"}) + EncodeFileBaseRecord({"Two", "TWO"});
  // The BBS is half-way through writing a third record.
  WriteFileBytes(Data("FBASES.dat"), bases + std::string(100, 'x'));
  FileBaseReader reader(door);
  reader.Open();
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadFileBase(0);
  EXPECT_EQ(reader.Record().name.View(), "One");
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadFileBase(1);
  EXPECT_EQ(reader.Record().fileName.View(), "TWO");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.LastReadError(), kDosOk);

  // A record that cannot be read is noted; the buffer keeps the area it held.
  reader.ReadFileBase(2);
  EXPECT_EQ(reader.LastReadError(), kDosReadPastEnd);
  EXPECT_EQ(reader.Record().fileName.View(), "TWO");
  reader.Close();
  EXPECT_EQ(door.files.fbasesDat, kNoFile);
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

TEST_F(RecordReaders, EmptyOrMissingFileBases) {
  WriteFileBytes(Data("FBASES.dat"), "");
  FileBaseReader reader(door);
  reader.Open();
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();

  std::filesystem::remove(Data("FBASES.dat"));
  try {
    reader.Open();
    FAIL() << "a missing FBASES.dat must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosFileNotFound));
  }
  EXPECT_FALSE(FileExists(Data("FBASES.dat")));
}

// Notes the access every open asks for.
class AccessLog : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  DosError Open(std::string_view path, OpenAccess access, FileHandle& handle) override {
    opens.emplace_back(std::string(path), access);
    return FilesWrapper::Open(path, access, handle);
  }
  std::vector<std::pair<std::string, OpenAccess>> opens;
};

TEST_F(RecordReaders, BbsFilesAreOpenedForReadingOnly) {
  WriteFileBytes(Data("FBASES.dat"), EncodeFileBaseRecord({"One", "ONE"}));
  WriteFileBytes(Data("ONE.DIR"), EncodeFileRecord({"A.ZIP", "a"}));
  WriteFileBytes(Data("ONE.SCN"), "\x01");
  WriteFileBytes(Data("extended.dat"), EncodeExtendedRecord({{"more", "", "", ""}}));
  AccessLog log(fake.files);
  fake.Services().files = &log;
  auto accessMode = [](FileHandle fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags & O_ACCMODE;
  };
  FileBaseReader bases(door);
  bases.Open();
  EXPECT_EQ(accessMode(door.files.fbasesDat), O_RDONLY);
  FileListReader list(door);
  list.OpenFileList("ONE");
  EXPECT_EQ(accessMode(door.files.dirFile), O_RDONLY);
  list.CloseFileList();
  bases.Close();
  EXPECT_EQ(ReadScanFlag(door, "ONE", 1), 1);
  ExtendedDescRecord r;
  {
    ExtendedDescReader extended(door);
    EXPECT_TRUE(extended.ReadExtendedDescription(0, r));
  }

  // Each is asked for reading, so a host that honours the access cannot write them.
  using Open = std::pair<std::string, OpenAccess>;
  EXPECT_EQ(log.opens, (std::vector<Open>{{"DATA\\FBASES.dat", OpenAccess::kRead},
                                          {"DATA\\ONE.DIR", OpenAccess::kRead},
                                          {"DATA\\ONE.SCN", OpenAccess::kRead},
                                          {"DATA\\extended.dat", OpenAccess::kRead}}));
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

TEST_F(RecordReaders, FileListCountsWholeRecords) {
  std::string dir = EncodeFileRecord({"A.ZIP", "first"}) + EncodeFileRecord({"B.ZIP", "second"});
  WriteFileBytes(Data("AREA.DIR"), dir + std::string(145, 'x'));
  FileListReader list(door);
  list.OpenFileList("AREA");
  EXPECT_EQ(list.FileCount(), 2);
  list.ReadFileRecord(1);
  EXPECT_EQ(FileRecordView{list.RecordBytes()}.FileName(), "B.ZIP");
  EXPECT_EQ(list.LastReadError(), kDosOk);
  // A record that cannot be read leaves an empty slot, never the last file again.
  list.ReadFileRecord(2);
  EXPECT_EQ(list.LastReadError(), kDosReadPastEnd);
  EXPECT_EQ(FileRecordView{list.RecordBytes()}.FileName(), "");
  EXPECT_TRUE(list.RecordBytes().empty());
  list.CloseFileList();
  EXPECT_EQ(door.files.dirFile, kNoFile);
  EXPECT_EQ(ReadFileBytes(Data("AREA.DIR")), dir + std::string(145, 'x'));
}

TEST_F(RecordReaders, MissingFileListIsCreatedEmpty) {
  FileListReader list(door);
  list.OpenFileList("NEW");
  EXPECT_EQ(list.FileCount(), 0);
  list.CloseFileList();
  ASSERT_TRUE(FileExists(Data("NEW.DIR")));
  EXPECT_EQ(ReadFileBytes(Data("NEW.DIR")), "");
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

// Lists and scan flags that exist but cannot be opened: refused access, no handle left.
class RefusingFiles : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  DosError Open(std::string_view path, OpenAccess access, FileHandle& handle) override {
    if (path.find("AREA.") != std::string_view::npos) return refusal;
    return FilesWrapper::Open(path, access, handle);
  }
  DosError Create(std::string_view path, FileHandle& handle) override {
    ++creates;
    return FilesWrapper::Create(path, handle);
  }
  DosError refusal = kDosAccessDenied;
  int creates = 0;
};

TEST_F(RecordReaders, OnlyAMissingFileIsCreated) {
  const std::string records = EncodeFileRecord({"A.ZIP", "first"});
  WriteFileBytes(Data("AREA.DIR"), records);
  WriteFileBytes(Data("AREA.SCN"), "\x01");
  RefusingFiles refusing(fake.files);
  fake.Services().files = &refusing;
  for (DosError refusal : {kDosAccessDenied, kDosTooManyOpenFiles}) {
    refusing.refusal = refusal;
    FileListReader list(door);
    try {
      list.OpenFileList("AREA");
      FAIL() << "a list that cannot be opened must stop the program";
    } catch (const IoStop& stop) {
      EXPECT_EQ(stop.errorNumber, DosNumber(refusal));
    }
    try {
      ReadScanFlag(door, "AREA", 1);
      FAIL() << "scan flags that cannot be opened must stop the program";
    } catch (const IoStop& stop) {
      EXPECT_EQ(stop.errorNumber, DosNumber(refusal));
    }
  }
  EXPECT_EQ(refusing.creates, 0);
  EXPECT_EQ(ReadFileBytes(Data("AREA.DIR")), records);
  EXPECT_EQ(ReadFileBytes(Data("AREA.SCN")), "\x01");

  // A missing data directory: the list cannot be created either.
  door.state.DataPath = "NODATA\\";
  try {
    FileListReader(door).OpenFileList("NEW");
    FAIL() << "a list that cannot be created must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, DosNumber(kDosPathNotFound));
  }
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

TEST_F(RecordReaders, FileListBeyond32767RecordsIsTheRangeError) {
  { std::ofstream out(Data("HUGE.DIR"), std::ios::binary); }
  std::filesystem::resize_file(Data("HUGE.DIR"), 32768u * 146u);
  FileListReader list(door);
  list.OpenFileList("HUGE");
  try {
    list.FileCount();
    FAIL() << "more than 32767 records must stop the program";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.errorNumber, kRangeError);
  }
  list.CloseFileList();

  std::filesystem::resize_file(Data("HUGE.DIR"), 32767u * 146u + 145u);
  list.OpenFileList("HUGE");
  EXPECT_EQ(list.FileCount(), 32767);
  list.CloseFileList();
}

TEST_F(RecordReaders, ScanFlagOfTheCallersByte) {
  WriteFileBytes(Data("AREA.SCN"), std::string("\x00\x01\x05", 3));
  struct Case {
    std::int32_t userNumber;
    ScanFlag flag;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 5}, Case{4, 0}, Case{0, 0}, Case{-1, 0}}) {
    EXPECT_EQ(ReadScanFlag(door, "AREA", c.userNumber), c.flag) << "user " << c.userNumber;
    EXPECT_EQ(door.files.scnFile, kNoFile);
  }
  EXPECT_EQ(ReadFileBytes(Data("AREA.SCN")), std::string("\x00\x01\x05", 3));

  EXPECT_EQ(ReadScanFlag(door, "FRESH", 1), 0);
  ASSERT_TRUE(FileExists(Data("FRESH.SCN")));
  EXPECT_EQ(ReadFileBytes(Data("FRESH.SCN")), "");
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

TEST_F(RecordReaders, ExtendedDescriptionByIndex) {
  WriteFileBytes(Data("extended.dat"), EncodeExtendedRecord({{"first", "", "", ""}}) +
                                           EncodeExtendedRecord({{"second", "more", "", ""}}) +
                                           std::string(100, 'x'));
  ExtendedDescRecord r;
  {
    ExtendedDescReader extended(door);
    ASSERT_TRUE(extended.ReadExtendedDescription(0, r));
    EXPECT_EQ(r.lines[0].View(), "first");
    // Held open for the area.
    EXPECT_NE(door.files.extendedDat, kNoFile);
    ASSERT_TRUE(extended.ReadExtendedDescription(1, r));
    EXPECT_EQ(r.lines[1].View(), "more");
    EXPECT_FALSE(extended.ReadExtendedDescription(2, r));  // cut short by the end of the file
    EXPECT_FALSE(extended.ReadExtendedDescription(3, r));
    EXPECT_FALSE(extended.ReadExtendedDescription(-1, r));
    EXPECT_FALSE(extended.ReadExtendedDescription(-5, r));
    // Records before the failures still read.
    ASSERT_TRUE(extended.ReadExtendedDescription(0, r));
    EXPECT_EQ(r.lines[0].View(), "first");
    extended.Close();
    EXPECT_EQ(door.files.extendedDat, kNoFile);
  }

  std::filesystem::remove(Data("extended.dat"));
  ExtendedDescReader extended(door);
  EXPECT_FALSE(extended.ReadExtendedDescription(0, r));
  EXPECT_FALSE(FileExists(Data("extended.dat")));
  EXPECT_EQ(door.files.extendedDat, kNoFile);
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

// Counts the calls the readers make, and can cut a read short as a file shrinking under the
// door would.
class CountingFiles : public FilesWrapper {
 public:
  using FilesWrapper::FilesWrapper;
  DosError Seek(FileHandle handle, std::int64_t offset) override {
    ++seeks;
    return FilesWrapper::Seek(handle, offset);
  }
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override {
    ++reads;
    return FilesWrapper::Read(handle, buffer, count, got);
  }
  DosError Open(std::string_view path, OpenAccess access, FileHandle& handle) override {
    ++opens;
    return FilesWrapper::Open(path, access, handle);
  }
  int seeks = 0, reads = 0, opens = 0;
};

FixtureFile Numbered(int i) {
  return {"F" + std::to_string(i) + ".ZIP", "file " + std::to_string(i), 1, 8, 3000};
}

std::string DirOf(int from, int count) {
  std::string dir;
  for (int i = from; i < from + count; ++i) dir += EncodeFileRecord(Numbered(i));
  return dir;
}

// Records on both sides of every block boundary read as the records they are, from a few
// reads and no seek.
TEST_F(RecordReaders, FileListReadInBlocksRecordByRecord) {
  const int perBlock = static_cast<int>(RecordBlock::kBytes / kFileRecordSize);
  const int count = 2 * perBlock + 3;
  WriteFileBytes(Data("AREA.DIR"), DirOf(0, count));
  CountingFiles counting(fake.files);
  fake.Services().files = &counting;
  FileListReader list(door);
  list.OpenFileList("AREA");
  ASSERT_EQ(list.FileCount(), count);
  for (int i = 0; i < count; ++i) {
    list.ReadFileRecord(static_cast<std::int16_t>(i));
    ASSERT_EQ(list.LastReadError(), kDosOk) << i;
    ASSERT_EQ(FileRecordView{list.RecordBytes()}.FileName(), Numbered(i).fileName) << i;
    ASSERT_EQ(FileRecordView{list.RecordBytes()}.Description(), Numbered(i).description) << i;
  }
  EXPECT_EQ(counting.reads, 3);
  EXPECT_EQ(counting.seeks, 0);
  list.CloseFileList();
}

// The list is cut short while the area is read: what is still there reads, the record cut
// in two and those behind it are read errors that leave empty slots.
TEST_F(RecordReaders, FileListCutShortDuringTheScan) {
  const int perBlock = static_cast<int>(RecordBlock::kBytes / kFileRecordSize);
  const int count = perBlock + 10;
  WriteFileBytes(Data("AREA.DIR"), DirOf(0, count));
  FileListReader list(door);
  list.OpenFileList("AREA");
  ASSERT_EQ(list.FileCount(), count);
  list.ReadFileRecord(0);
  // The first block is in; the file now ends in the middle of record perBlock + 2.
  std::filesystem::resize_file(Data("AREA.DIR"), (perBlock + 2) * kFileRecordSize + 100);
  for (int i = 1; i < count; ++i) {
    list.ReadFileRecord(static_cast<std::int16_t>(i));
    if (i < perBlock + 2) {
      ASSERT_EQ(list.LastReadError(), kDosOk) << i;
      ASSERT_EQ(FileRecordView{list.RecordBytes()}.FileName(), Numbered(i).fileName) << i;
    } else {
      ASSERT_EQ(list.LastReadError(), kDosReadPastEnd) << i;
      ASSERT_EQ(FileRecordView{list.RecordBytes()}.FileName(), "") << i;
    }
  }
  list.CloseFileList();
}

// A list that grows while it is read: the files counted when it was opened are the area's,
// each read as it now stands; a record the BBS finishes later reads whole.
TEST_F(RecordReaders, FileListGrowingDuringTheScan) {
  WriteFileBytes(Data("AREA.DIR"), DirOf(0, 3) + EncodeFileRecord(Numbered(3)).substr(0, 50));
  FileListReader list(door);
  list.OpenFileList("AREA");
  ASSERT_EQ(list.FileCount(), 3);
  list.ReadFileRecord(0);
  EXPECT_EQ(FileRecordView{list.RecordBytes()}.FileName(), "F0.ZIP");
  WriteFileBytes(Data("AREA.DIR"), DirOf(0, 6));
  for (int i = 1; i < 3; ++i) {
    list.ReadFileRecord(static_cast<std::int16_t>(i));
    EXPECT_EQ(FileRecordView{list.RecordBytes()}.FileName(), Numbered(i).fileName);
  }
  // Past the count, a record read alone is whatever the file holds there now.
  list.ReadFileRecord(3);
  EXPECT_EQ(list.LastReadError(), kDosOk);
  EXPECT_EQ(FileRecordView{list.RecordBytes()}.FileName(), "F3.ZIP");
  list.CloseFileList();
}

// Areas the BBS adds while the scan runs are scanned too, and one it is still writing is not.
TEST_F(RecordReaders, FileBasesGrowingDuringTheScan) {
  std::string bases = EncodeFileBaseRecord({"One", "ONE"}) + EncodeFileBaseRecord({"Two", "TWO"});
  WriteFileBytes(Data("FBASES.dat"), bases);
  CountingFiles counting(fake.files);
  fake.Services().files = &counting;
  FileBaseReader reader(door);
  reader.Open();
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadFileBase(0);
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadFileBase(1);
  EXPECT_EQ(counting.reads, 1);
  const std::string third = EncodeFileBaseRecord({"Three", "THREE"});
  {
    std::ofstream out(Data("FBASES.dat"), std::ios::binary | std::ios::app);
    out << third << third.substr(0, 100);
  }
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadFileBase(2);
  EXPECT_EQ(reader.LastReadError(), kDosOk);
  EXPECT_EQ(reader.Record().fileName.View(), "THREE");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(counting.seeks, 0);
  reader.Close();
}

// extended.dat stays open for the area and is read by record number; the BBS creating,
// growing or replacing it meanwhile is seen as a fresh open for each file would see it.
TEST_F(RecordReaders, ExtendedDescriptionsOfAnAreaFromOneOpen) {
  auto records = [](const std::string& tag, int from, int count) {
    std::string bytes;
    for (int i = from; i < from + count; ++i)
      bytes += EncodeExtendedRecord({{tag + std::to_string(i), "", "", ""}});
    return bytes;
  };
  CountingFiles counting(fake.files);
  fake.Services().files = &counting;
  ExtendedDescReader extended(door);
  ExtendedDescRecord r;

  // Not there yet, then made by the BBS.
  EXPECT_FALSE(extended.ReadExtendedDescription(0, r));
  WriteFileBytes(Data("extended.dat"), records("old", 0, 400));
  ASSERT_TRUE(extended.ReadExtendedDescription(0, r));
  EXPECT_EQ(r.lines[0].View(), "old0");
  counting.opens = 0;
  counting.reads = 0;
  for (int i = 1; i < 400; ++i) {
    ASSERT_TRUE(extended.ReadExtendedDescription(i, r)) << i;
    ASSERT_EQ(r.lines[0].View(), "old" + std::to_string(i)) << i;
  }
  EXPECT_EQ(counting.opens, 0);
  EXPECT_LT(counting.reads, 12);

  // Replaced by a longer file: a record beyond the old end comes from the new one.
  WriteFileBytes(Data("extended.new"), records("new", 0, 500));
  std::filesystem::rename(Data("extended.new"), Data("extended.dat"));
  ASSERT_TRUE(extended.ReadExtendedDescription(450, r));
  EXPECT_EQ(r.lines[0].View(), "new450");
  EXPECT_EQ(counting.opens, 1);
  // Beyond the end of every version: not listed, the file still held.
  EXPECT_FALSE(extended.ReadExtendedDescription(900, r));
  EXPECT_NE(door.files.extendedDat, kNoFile);
  extended.Close();
  EXPECT_EQ(door.files.extendedDat, kNoFile);
  EXPECT_EQ(fake.files.OpenCount(), 0u);
}

}  // namespace
}  // namespace tovran
