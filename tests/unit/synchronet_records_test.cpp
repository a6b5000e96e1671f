// Synchronet's index records, file headers and extended descriptions decoded from bytes
// written by hand and by the board writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/file_bytes.h"
#include "board/synchronet_fixture.h"
#include "boards/synchronet/smb_records.h"

namespace tovran::synchronet {
namespace {

using namespace tovran::testing;

// Builds the string byte by byte, so zero bytes stay in it; a literal converted to std::string
// would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(FileIndexRecord, DecodedAtItsOffsets) {
  // size 0x00000600 with size_ext 1, attr 0x8010, header at 0x120, number 7, time 0x5F5E1000.
  std::string r = Bytes({0x00, 0x06, 0x00, 0x00, 0x01, 0x00, 0x10, 0x80, 0x20, 0x01,
                         0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x10, 0x5E, 0x5F});
  r += "LONGER-THAN-TWELVE.zip";
  r.resize(128, '\xEE');  // the hash bytes after the name's NUL are not read
  // The name is 22 characters long and starts at byte 20, so its NUL belongs at 42. Without it the
  // 0xEE filling would be read as part of the name.
  r[20 + 22] = '\0';
  FileIndexRecord f = DecodeFileIndexRecord(r);
  EXPECT_EQ(f.size, 0x100000600ull);
  EXPECT_EQ(f.attr, 0x8010);
  EXPECT_EQ(f.headerOffset, 0x120u);
  EXPECT_EQ(f.number, 7u);
  EXPECT_EQ(f.time, 0x5F5E1000u);
  EXPECT_EQ(f.name, "LONGER-THAN-TWELVE.zip");
}

// With no NUL in the record, reading stops after 65 bytes and does not run on to the record's end
// at 128.
TEST(FileIndexRecord, NameWithoutNulStopsAtItsCapacity) {
  std::string r(128, 'N');
  EXPECT_EQ(DecodeFileIndexRecord(r).name, std::string(65, 'N'));
}

// Rounded to whole kilobytes, 511 gives 0 and 512 gives 1, 1535 gives 1 and 1536 gives 2; the
// exact byte count must come back on both sides of each edge. 5000000000 does not fit in 32 bits
// and needs the size_ext byte.
TEST(FileIndexRecord, WriterSizesAtTheKilobyteEdges) {
  for (std::uint64_t size : {511ull, 512ull, 1535ull, 1536ull, 5000000000ull}) {
    SyncFile f{"A.ZIP"};
    f.size = size;
    EXPECT_EQ(DecodeFileIndexRecord(SyncIndexRecord(f, 1, 32)).size, size);
  }
}

TEST(BaseStatus, DecodedFromTheHeaderFile) {
  // Numbers are stored low byte first, so 0x10, 0x03 is version 0x310. After the four id bytes the
  // last file number is at byte 8, the total at 12, the headers' offset at 16 and the attributes
  // at 30.
  std::string b = "SMB\x1A" + Bytes({0x10, 0x03, 0x20, 0x00, 3, 0, 0, 0, 2, 0, 0, 0, 0x20, 0,
                                     0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00});
  BaseStatus s = DecodeBaseStatus(b);
  EXPECT_TRUE(s.validId);
  EXPECT_EQ(s.version, 0x310);
  EXPECT_EQ(s.lastFile, 3u);
  EXPECT_EQ(s.totalFiles, 2u);
  EXPECT_EQ(s.headerOffset, 32u);
  EXPECT_EQ(s.attr, 8);
  // Input shorter than the four id bytes must come back as not valid instead of being read past
  // its end.
  EXPECT_FALSE(DecodeBaseStatus("SMB").validId);
}

// A header by hand: fixed part, one data field, then SUBJECT "A.ZIP" and SUMMARY "Hi".
std::string HandHeader() {
  std::string h = "SHD\x1A";
  h += Bytes({0x04, 0x00, 0x10, 0x03});
  // The fixed part is 70 bytes, the data field 10, and each text field has 4 bytes before its
  // text: 70 + 10 + 9 + 6 = 95. Changing a text means changing this sum, and it must stay below
  // 256, as just its low byte is written.
  std::size_t total = 70 + 10 + 4 + 5 + 4 + 2;
  h += Bytes({static_cast<int>(total), 0x00, 0x00, 0x80, 0x00, 0x20, 0x00, 0x00});
  // Zeros fill the fields between byte 16 and 0x38, where the download count starts. The 14 bytes
  // added next end the fixed part at 70: the count 42, four zeros, the data offset 0x100 and the
  // number of data fields, 1.
  h.resize(0x38, '\0');
  h += Bytes({0x2A, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0x01, 0x00});
  h += Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00});
  h += Bytes({0x60, 0x00, 0x05, 0x00}) + "A.ZIP";
  h += Bytes({0x61, 0x00, 0x02, 0x00}) + "Hi";
  return h;
}

TEST(FileHeader, DecodedWithItsFields) {
  std::string h = HandHeader();
  // The zeros after the header stand in for what follows it in a file. The header's own length
  // must end the walk through the fields, not the end of the string.
  std::optional<FileHeader> header = DecodeFileHeader(h + std::string(20, '\0'));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->type, 4);
  EXPECT_EQ(header->attr, 0x8000);
  EXPECT_EQ(header->auxattr, kHeaderFieldsUtf8);
  EXPECT_EQ(header->timesDownloaded, 42u);
  EXPECT_EQ(header->dataOffset, 0x100u);
  ASSERT_EQ(header->dataFields.size(), 1u);
  EXPECT_EQ(header->dataFields[0].length, 9u);
  EXPECT_EQ(header->Field(kFieldSubject), "A.ZIP");
  EXPECT_EQ(header->Field(kFieldSummary), "Hi");
  EXPECT_FALSE(header->Field(kFieldSender));
}

TEST(FileHeader, RefusedWhenBroken) {
  std::string h = HandHeader();
  std::string wrongId = h;
  wrongId[0] = 'X';
  std::string oldVersion = h;
  oldVersion[7] = 0x01;  // version 0x0110 - 0x10 = 0x0100
  oldVersion[6] = 0x00;
  std::string fieldPastLength = h;
  // SUMMARY is the last field: two bytes of type, two of length, two of text. Its length's low
  // byte is therefore four from the end, and 9 claims more than the two bytes left.
  fieldPastLength[h.size() - 4] = 0x09;  // SUMMARY claims 9 bytes
  // The last two are cut short: 69 bytes is one less than the fixed part, and the other lacks the
  // final byte of the 95 its length field promises.
  for (const std::string& bad :
       {wrongId, oldVersion, fieldPastLength, h.substr(0, 69), h.substr(0, h.size() - 1)}) {
    EXPECT_FALSE(DecodeFileHeader(bad));
  }
}

TEST(ExtendedDescription, TextBodiesWithoutTheirTranslationCode) {
  FileHeader h;
  // Type, offset and length of each part of the data below: 9 bytes at 0, 6 at 9, 5 at 15. The
  // middle one is not a text body and its "tail" must stay out; the other two are joined with
  // nothing between them.
  h.dataFields = {{kTextBody, 0, 9}, {0x02, 9, 6}, {kTextBody, 15, 5}};
  std::string data = std::string(2, '\0') + "Line1\r\n" + std::string(2, '\0') + "tail" +
                     std::string(2, '\0') + "two";
  EXPECT_EQ(ExtendedDescription(h, data), "Line1\r\ntwo");
  // A body of 12 bytes with 11 there gives no description at all, not a shortened one.
  h.dataFields = {{kTextBody, 0, 12}};
  EXPECT_FALSE(ExtendedDescription(h, data.substr(0, 11)));  // past the data file's end
  // The first two bytes are the translation code. It is 9 here, not the 0 of the bodies above, so
  // the bytes after it are not given out as text.
  std::string lzh = Bytes({9, 0, 0, 0, 1, 2, 3, 4});
  h.dataFields = {{kTextBody, 0, 8}};
  EXPECT_FALSE(ExtendedDescription(h, lzh));
}

TEST(FileHeader, WriterOutputReadBack) {
  SyncFile f{"Über-long-name.zip", "\x01hShiny\x01n tool", "More\r\nlines", "Sysop"};
  f.timesDownloaded = 5;
  f.auxattr = kHeaderFieldsUtf8;
  std::optional<FileHeader> h = DecodeFileHeader(SyncFileHeader(f, 3, 0x200));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Field(kFieldSubject), "Über-long-name.zip");
  EXPECT_EQ(h->Field(kFieldSummary), "\x01hShiny\x01n tool");
  EXPECT_EQ(h->Field(kFieldSender), "Sysop");
  EXPECT_EQ(h->timesDownloaded, 5u);
  EXPECT_EQ(h->dataOffset, 0x200u);
  // The NUL after the text must not turn up in the description.
  std::string sdt = std::string(2, '\0') + "More\r\nlines" + std::string(1, '\0');
  EXPECT_EQ(ExtendedDescription(*h, sdt), "More\r\nlines");
}

}  // namespace
}  // namespace tovran::synchronet

namespace tovran::synchronet {
namespace {

using namespace tovran::testing;

TEST(SyncBoardFiles, AWrittenDirectoryReadRecordByRecord) {
  SyncBoard board;
  board.libs = {{"Main", "Main Files", "MAIN_", ""}};
  SyncFile utf8{"caf\xC3\xA9-menu.txt", "Men\xC3\xBA", "", "", 511, 1717200000};
  utf8.auxattr = kHeaderFieldsUtf8;
  // The summary is split after "\x01" because a hex escape takes all the hex digits that follow:
  // "\x01cTools" would start with the single byte 0x1C.
  SyncFile many{"a-name-past-twelve.zip",
                "\x01"
                "cTools",
                "One\r\n\x01hTwo\r\nThree\r\n",
                "Sysop",
                1536,
                1717286400,
                4};
  SyncFile gone{"OLD.ZIP", "Marked for deletion", "", "", 512, 1717286399};
  gone.attr = kMsgDelete;
  // Three states of a directory: with files, with an empty list, and with nullopt for no list. The
  // last two differ on disk, as the checks at the end show.
  board.dirs = {{"Main", "Tools", "Tools", "Tools", "", std::vector<SyncFile>{utf8, many, gone}},
                {"Main", "Empty", "Empty", "Empty", ""},
                {"Main", "Unused", "Unused", "Unused", "", std::nullopt}};
  std::string root = ::testing::TempDir() + "/sync_board";
  // Files left by an earlier run would spoil the check that main_unused.sid does not exist.
  std::filesystem::remove_all(root);
  WriteSyncBoard(board, root);

  std::string sid = ReadFileBytes(root + "/data/dirs/main_tools.sid");
  std::string shd = ReadFileBytes(root + "/data/dirs/main_tools.shd");
  std::string sdt = ReadFileBytes(root + "/data/dirs/main_tools.sdt");
  // Must hold before going on, since the records are cut out at 0, 128 and 256 below. The file
  // marked as deleted still has its record, and the status counts it too.
  ASSERT_EQ(sid.size(), 3 * kIndexRecordSize);
  BaseStatus status = DecodeBaseStatus(shd);
  EXPECT_TRUE(status.validId);
  EXPECT_EQ(status.totalFiles, 3u);
  EXPECT_EQ(status.headerOffset, kBaseHeaderSize);

  FileIndexRecord first = DecodeFileIndexRecord(sid.substr(0, 128));
  EXPECT_EQ(first.name, "caf\xC3\xA9-menu.txt");
  EXPECT_EQ(first.size, 511u);
  EXPECT_EQ(first.number, 1u);
  EXPECT_EQ(first.headerOffset, 32u);
  FileIndexRecord second = DecodeFileIndexRecord(sid.substr(128, 128));
  // The base header takes 32 bytes and the first file's header 256, so the second starts at 288.
  // Headers are found through the offset in the index record.
  EXPECT_EQ(second.headerOffset, 32u + 256u);
  EXPECT_EQ(second.time, 1717286400u);
  std::optional<FileHeader> h = DecodeFileHeader(shd.substr(second.headerOffset));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Field(kFieldSubject), "a-name-past-twelve.zip");
  EXPECT_EQ(h->timesDownloaded, 4u);
  // The body's offset counts from the header's dataOffset, so the data file is cut there first;
  // passing it whole would read the text from the file's start.
  EXPECT_EQ(ExtendedDescription(*h, std::string_view(sdt).substr(h->dataOffset)),
            "One\r\n\x01hTwo\r\nThree\r\n");
  FileIndexRecord third = DecodeFileIndexRecord(sid.substr(256, 128));
  EXPECT_EQ(third.attr & kMsgDelete, kMsgDelete);

  EXPECT_EQ(std::filesystem::file_size(root + "/data/dirs/main_empty.sid"), 0u);
  EXPECT_FALSE(std::filesystem::exists(root + "/data/dirs/main_unused.sid"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tovran::synchronet
