// The boards' colour code strippers, case by case, and the WWIV board writer's records read
// back by the door's WWIV decoders.
#include <gtest/gtest.h>

#include <string>

#include "board/file_bytes.h"
#include "board/wwiv_fixture.h"
#include "boards/wwiv/wwiv_access.h"
#include "boards/wwiv/wwiv_config.h"
#include "boards/wwiv/wwiv_records.h"
#include "support/fake_platform.h"
#include "util/color_codes.h"

namespace tovran {
namespace {

struct StripCase {
  std::string in, out;
};

template <typename Strip>
void ExpectStrips(Strip strip, const std::vector<StripCase>& cases) {
  for (const auto& c : cases) {
    std::string buffer(c.in.size() + 1, '#');
    std::size_t n = strip(c.in, buffer.data());
    EXPECT_EQ(buffer.substr(0, n), c.out) << c.in;
    EXPECT_EQ(buffer[c.in.size()], '#') << c.in << ": wrote past its room";
  }
}

TEST(BoardCodes, EnigmaPipeCodes) {
  ExpectStrips(
      [](std::string_view t, char* o) { return StripColorCodesInto(ColorDialect::kEnigma, t, o); },
      {{"|14Yellow|07 text", "Yellow text"},
       {"|00|31|15", ""},
       {"|UNuser |BN", "user "},        // letter codes go too
       {"|ab |1x |-1", "|ab |1x |-1"},  // lower case and other characters stay
       {"a|0", "a|0"},                  // cut short at the end
       {"||07x", "|x"},
       {"50|% off", "50|% off"},
       {"Caf\xC3\xA9 |03\xE2\x98\x85", "Caf\xC3\xA9 \xE2\x98\x85"},
       {"", ""}});
}

TEST(BoardCodes, WwivHeartPipeAndAnsiCodes) {
  ExpectStrips(
      [](std::string_view t, char* o) { return StripColorCodesInto(ColorDialect::kWwiv, t, o); },
      {{"\x03"
        "5Five\x03"
        "0 bytes",
        "Five bytes"},
       {"\x03"
        "A not a colour",
        "\x03"
        "A not a colour"},  // only a digit follows
       {"end\x03", "end\x03"},
       {"|#2two|#0 |14x |0", "two x |0"},
       {"|ab|#x", "|ab|#x"},
       {"\x1b[1;33mbold\x1b[0m plain", "bold plain"},
       {"\x1b[1m\x1b[31mred", "red"},          // back to back
       {"\x1b[2J no m after", " no m after"},  // an "m" further on makes it one
       {"\x1b[2J", "\x1b[2J"},                 // none: the ESC is text
       {"\x1b"
        "x",
        "\x1b"
        "x"},
       {"\x1b[", "\x1b["},
       {"", ""}});
}

TEST(WwivFixture, TheBoardReadsBackThroughTheDecoders) {
  testing::TempDir dir;
  testing::WriteWwivBoard(testing::SampleWwivBoard(), dir.path());
  std::string data = dir / "data";
  EXPECT_EQ(WwivDataDirectory(testing::ReadFileBytes(dir / "config.json")), "data");
  auto dirs = WwivDirectories(testing::ReadFileBytes(data + "/dirs.json"));
  ASSERT_EQ(dirs.size(), 5u);
  EXPECT_EQ(dirs[0].name,
            "\x03"
            "1Sysop\x03"
            "0 uploads");
  EXPECT_EQ(dirs[1].fileName, "UPLOADS");
  EXPECT_EQ(dirs[2].acs, "user.sl >= 20");
  EXPECT_FALSE(testing::FileExists(data + "/NEVER.dir"));
  EXPECT_EQ(testing::ReadFileBytes(data + "/EMPTY.dir").size(), 144u);

  std::string uploads = testing::ReadFileBytes(data + "/UPLOADS.dir");
  ASSERT_EQ(uploads.size(), 5 * kWwivFileRecordSize);
  EXPECT_EQ(WwivDirHeaderCount(uploads.substr(0, 144)), 4u);
  struct Want {
    const char* name;
    std::uint32_t bytes, time;
    std::uint16_t downloads;
    bool offline, extended;
  } want[] = {{"EDGE511 .ZIP", 511, 1797897599, 0, false, true},
              {"EDGE512 .ZIP", 512, 1797897600, 0, false, false},
              {"EDGE1535.ZIP", 1535, 1797922800, 0, false, false},
              {"EDGE1536.ZIP", 1536, 1797962399, 65535, true, false}};
  for (std::size_t i = 0; i < 4; ++i) {
    auto rec = DecodeWwivFileRecord(std::string_view(uploads).substr((i + 1) * 144, 144));
    EXPECT_EQ(rec.fileName, want[i].name);
    EXPECT_EQ(rec.bytes, want[i].bytes);
    EXPECT_EQ(rec.uploadTime, want[i].time);
    EXPECT_EQ(rec.downloads, want[i].downloads);
    EXPECT_EQ(rec.Offline(), want[i].offline);
    EXPECT_EQ(rec.HasExtended(), want[i].extended);
  }
  auto ext = FindWwivExtended(testing::ReadFileBytes(data + "/UPLOADS.ext"), "EDGE511 .ZIP");
  EXPECT_FALSE(ext.truncated);
  EXPECT_EQ(ext.text,
            "\x03"
            "3Second line\x03"
            "0 in cyan\rThird line\r\nFourth line  \r\r");

  std::string users = testing::ReadFileBytes(data + "/user.lst");
  ASSERT_EQ(users.size(), 3 * kWwivUserRecordSize);
  auto caller = DecodeWwivUserRecord(std::string_view(users).substr(2 * 1024, 1024));
  EXPECT_EQ(caller.name, "NEW CALLER");
  EXPECT_EQ(caller.sl, 10);
  EXPECT_EQ(caller.lastOnTime, 1797910200u);
  EXPECT_EQ(caller.lastFileScanTime, 1797897600u);
  EXPECT_TRUE(caller.Ansi());
  WwivDay today{2026, 12, 22};
  EXPECT_EQ(WwivAge(caller, today), 26);
  EXPECT_EQ(WwivDirectoryAccess(dirs[0].acs, caller, today), AccessAnswer::deny);
  EXPECT_EQ(WwivDirectoryAccess(dirs[1].acs, caller, today), AccessAnswer::allow);
  EXPECT_EQ(WwivDirectoryAccess(dirs[2].acs, caller, today), AccessAnswer::deny);
  auto sysop = DecodeWwivUserRecord(std::string_view(users).substr(1024, 1024));
  EXPECT_EQ(WwivDirectoryAccess(dirs[0].acs, sysop, today), AccessAnswer::allow);
}

}  // namespace
}  // namespace tovran
