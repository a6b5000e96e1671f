// The menu flow over whole runs (the bracketed choice on Enter, keys that are not accepted,
// lower case), and the archiver menu one call at a time.
#include <gtest/gtest.h>

#include "config/door_config.h"
#include "door_texts.h"
#include "support/door_run.h"
#include "transfer/archiver_menu.h"

namespace tovran::testing {
namespace {

// The archiver menu of Z,zip / A,ARJ / L,lzh: the extensions as written in the file.
std::string ArchiverMenu() {
  return "\r\n\r\n" + kSlot4 + "(" + kSlot5 + "Z" + kSlot4 + ")=zip\r\n" + kSlot4 + "(" + kSlot5 +
         "A" + kSlot4 + ")=ARJ\r\n" + kSlot4 + "[" + kSlot5 + "L" + kSlot4 + "]=lzh\r\n" + "\r\n" +
         kSlot4 + "Archive type to use for compression, (" + kSlot5 + "Q" + kSlot4 + ")uit :";
}

const std::vector<std::string> kThreeArchivers = {"Z,zip,zip -q", "A,ARJ,arj a", "L,lzh,lha a"};

// The run's bytes split at the end of the first pass's first menu prompt.
struct Split {
  std::string passStart;  // line feeds, user info and the first menu, checked elsewhere
  std::string rest;
};
Split SplitAtFirstMenu(const std::string& sent) {
  std::size_t at = sent.find(AnsiMainPrompt());
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return {};
  at += AnsiMainPrompt().size();
  EXPECT_EQ(sent.substr(0, ClearingLineFeeds().size()), ClearingLineFeeds());
  return {sent.substr(0, at), sent.substr(at)};
}

TEST(MenuFlow, EnterTakesTheBracketedChoiceAtEveryPrompt) {
  DoorRun run;
  run.fixture.config.archivers = kThreeArchivers;
  run.CallerTypes("\r\r\r\r", 2000);
  run.Run();
  Split sent = SplitAtFirstMenu(run.Sent());
  // After the chosen extension the listing follows, which is not this test's business.
  std::string expected = Echo("Make Filelist\r\n") + AnsiDatePrompt() + Echo("All Files\r\n") +
                         "\r\n" + AnsiAreaPrompt() + Echo("All Areas\r\n") + ArchiverMenu() +
                         Echo("LZH") + "\r\n";
  EXPECT_EQ(sent.rest.substr(0, expected.size()), expected);
}

TEST(MenuFlow, KeysOutsideTheAcceptedSetSendNothing) {
  DoorRun run;
  run.fixture.config.archivers = kThreeArchivers;
  // First menu: X 2 A ignored, then M. Date prompt: X 9 M B ignored, then A. Area prompt:
  // X 1 M ignored, then A. Archiver menu: X and 7 ignored, then Q: a new pass, where
  // S and R are ignored before Q quits to the BBS.
  run.CallerTypes(
      "X2AM"
      "X9MBA"
      "X1MA"
      "X7Q",
      2000);
  run.CallerTypes("SRQ", 4000);
  EXPECT_EQ(run.Run(), 0);
  Split sent = SplitAtFirstMenu(run.Sent());
  EXPECT_EQ(sent.rest, Echo("Make Filelist\r\n") + AnsiDatePrompt() + Echo("All Files\r\n") +
                           "\r\n" + AnsiAreaPrompt() + Echo("All Areas\r\n") + ArchiverMenu() +
                           Echo("Quit") + sent.passStart + AnsiQuitToBbs());
}

TEST(MenuFlow, LowerCaseActsAsUpperCase) {
  DoorRun run;
  run.fixture.config.archivers = kThreeArchivers;
  run.CallerTypes("mssq", 2000);
  run.LocalTypes("q", 4000);
  EXPECT_EQ(run.Run(), 0);
  Split sent = SplitAtFirstMenu(run.Sent());
  EXPECT_EQ(sent.rest, Echo("Make Filelist\r\n") + AnsiDatePrompt() + Echo("05/30/94\r\n") +
                           "\r\n" + AnsiAreaPrompt() + Echo("Scan Areas Only\r\n") +
                           ArchiverMenu() + Echo("Quit") + sent.passStart + AnsiQuitToBbs());
}

TEST(MenuFlow, EscapeAtTheFirstMenuQuitsToTheBbs) {
  DoorRun run;
  run.CallerTypes("\x1b", 2000);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(SplitAtFirstMenu(run.Sent()).rest, AnsiQuitToBbs());
}

struct ArchiverCase {
  const char* name;
  std::vector<std::string> lines;
  std::string keys;
  bool chosen;
  int choice;
  std::string echo;  // after the menu
};

TEST(ArchiverMenu, ChoosesByKeyEnterOrQuits) {
  const ArchiverCase cases[] = {
      {"by key", kThreeArchivers, "A", true, 2, Echo("ARJ") + "\r\n"},
      {"Enter takes the last", kThreeArchivers, "\r", true, 3, Echo("LZH") + "\r\n"},
      {"a typed key is upper-cased", kThreeArchivers, "l", true, 3, Echo("LZH") + "\r\n"},
      {"other keys ignored", kThreeArchivers, "XB5z", true, 1, Echo("ZIP") + "\r\n"},
      {"Q quits", kThreeArchivers, "Q", false, 3, Echo("Quit")},
      {"Esc quits", kThreeArchivers, "\x1b", false, 3, Echo("Quit")},
  };
  for (const ArchiverCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorOnFake d;
    d.OpenLine();
    d.SetColors("14,7,15,3,11,14,10,7,15");
    d.door.config.ArchiverCount = static_cast<std::uint8_t>(c.lines.size());
    for (std::size_t j = 0; j < c.lines.size(); ++j)
      d.door.config.Archivers[j + 1] = ParseArchiverLine(c.lines[j]);
    d.fake.fossil.CallerTypes(c.keys, 100);
    EXPECT_EQ(ChooseArchiver(d.door), c.chosen);
    EXPECT_EQ(d.door.state.ArchiverChoice, c.choice);
    EXPECT_EQ(d.Sent(), ArchiverMenu() + c.echo);
  }
}

TEST(ArchiverMenu, KeysThatCanNeverBeChosen) {
  DoorOnFake d;
  d.OpenLine();
  d.SetColors("14,7,15,3,11,14,10,7,15", false);
  DoorConfig& config = d.door.config;
  config.ArchiverCount = 3;
  config.Archivers[1] = ParseArchiverLine("Q,ZIP,zip -q");
  config.Archivers[2] = ParseArchiverLine("z,ARJ,arj a");
  config.Archivers[3] = ParseArchiverLine("L,LZH,lha a");
  // "Q" quits though it is an entry's key; a lower-case key in the file never matches.
  d.fake.fossil.CallerTypes("zQ", 100);
  EXPECT_FALSE(ChooseArchiver(d.door));
  EXPECT_EQ(d.door.state.ArchiverChoice, 1);
  EXPECT_EQ(d.Sent(),
            "\r\n\r\n(Q)=ZIP\r\n(z)=ARJ\r\n[L]=LZH\r\n\r\n"
            "Archive type to use for compression, (Q)uit :Quit");
}

TEST(ArchiverMenu, OneArchiverIsTakenWithoutAsking) {
  DoorOnFake d;
  d.OpenLine();
  d.SetColors("14,7,15,3,11,14,10,7,15");
  d.door.config.ArchiverCount = 1;
  d.door.config.Archivers[1] = ParseArchiverLine("Z,zip,zip -q");
  EXPECT_TRUE(ChooseArchiver(d.door));
  EXPECT_EQ(d.door.state.ArchiverChoice, 1);
  EXPECT_EQ(d.Sent(), "");
  EXPECT_EQ(d.door.config.Archivers[1].Extension.View(), "zip");
}

TEST(ArchiverMenu, NoArchiverLeavesNothingToChoose) {
  for (std::string keys : {"\r", "Q", "\x1b"}) {
    DoorOnFake d;
    d.OpenLine();
    d.SetColors("14,7,15,3,11,14,10,7,15", false);
    d.door.config.ArchiverCount = 0;
    d.fake.fossil.CallerTypes("Z" + keys, 100);
    EXPECT_FALSE(ChooseArchiver(d.door));
    EXPECT_EQ(d.Sent(), "\r\n\r\n\r\nArchive type to use for compression, (Q)uit :Quit");
  }
}

}  // namespace
}  // namespace tovran::testing
