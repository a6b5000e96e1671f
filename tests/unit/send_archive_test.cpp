// The protocol command line: placeholders replaced and the command split into program and
// arguments.
#include "transfer/send_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace tovran {
namespace {

using testing::FakePlatform;
using testing::TempDir;

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    door.state.ComPort = 2;
    door.config.ArchiveBase = "D:\\TEMP\\NEWFILES";
    door.config.ArchiverCount = 1;
    door.config.Archivers[1] = {"Z", "ZIP", "ZIP,zip -q"};
    door.state.ArchiverChoice = 1;
    door.state.ArchiveName = "NEWFILES";
  }
  std::string Expand(std::string_view command) {
    CountedString<80> text = command;
    ExpandPlaceholders(door, text);
    return text.Str();
  }
  TempDir tmp;
  FakePlatform fake{tmp.path()};
  Door door{fake.Services()};
};

TEST_F(CommandTest, PlaceholdersReplaced) {
  const std::string archive = "D:\\TEMP\\NEWFILES.ZIP";
  struct Case {
    std::string command;
    std::string expanded;
  };
  const Case cases[] = {
      {"Zmodem,D:\\BBS\\DSZ.COM port %P sz %F", "Zmodem,D:\\BBS\\DSZ.COM port 2 sz " + archive},
      {"Twice,send %F then %F", "Twice,send " + archive + " then " + archive},
      // Without a "%F" only the first "%P" goes.
      {"Ports,p %P and %P", "Ports,p 2 and %P"},
      // Each pass that found a "%F" takes one more "%P".
      {"Mixed,p %P %F %P", "Mixed,p 2 " + archive + " 2"},
      // Two "%F" make three passes, and each pass begins with a "%P".
      {"Mixed,%P%P%P %F %F", "Mixed,222 " + archive + " " + archive},
      {"Mixed,%P%P%P%P %F %F", "Mixed,222%P " + archive + " " + archive},
      {"Lower,sz %f port %p", "Lower,sz %f port %p"},
      {"None,sz -v", "None,sz -v"},
      {"%F", archive},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.command), c.expanded) << c.command;
}

TEST_F(CommandTest, EachInsertionKeepsAtMost80Characters) {
  const std::string archive = "D:\\TEMP\\NEWFILES.ZIP";  // 20 characters
  struct Case {
    std::string command;
    std::string expanded;
  };
  const Case cases[] = {
      {std::string(59, 'h') + " %F", std::string(59, 'h') + " " + archive},  // exactly 80
      {std::string(61, 'h') + " %F", std::string(61, 'h') + " D:\\TEMP\\NEWFILES.Z"},
      // The second path loses its end.
      {"Z,sz " + std::string(50, 'x') + " %F %F",
       "Z,sz " + std::string(50, 'x') + " " + archive + " D:\\"},
      // The cut halves the second placeholder, which is then no placeholder.
      {"Z,sz " + std::string(52, 'x') + " %F %F",
       "Z,sz " + std::string(52, 'x') + " " + archive + " %"},
  };
  for (const Case& c : cases) {
    std::string got = Expand(c.command);
    EXPECT_EQ(got, c.expanded) << c.command;
    EXPECT_LE(got.size(), 80u);
  }
}

TEST_F(CommandTest, ArchivePathHoldingAPlaceholderIsPutInOnce) {
  door.config.ArchiveBase = "D:\\%F";
  EXPECT_EQ(Expand("Z,sz %F"), "Z,sz D:\\%F.ZIP");
  EXPECT_EQ(Expand("Z,sz %F %F"), "Z,sz D:\\%F.ZIP D:\\%F.ZIP");
  // A "%P" in the path is taken by the pass that follows, as any "%P" would be.
  door.config.ArchiveBase = "D:\\%P%F";
  EXPECT_EQ(Expand("Z,sz %F"), "Z,sz D:\\2%F.ZIP");
}

TEST_F(CommandTest, PortNumberInDecimal) {
  for (int port : {0, 1, 9}) {
    door.state.ComPort = static_cast<std::uint8_t>(port);
    EXPECT_EQ(Expand("Z,dsz port %P"), "Z,dsz port " + std::to_string(port));
  }
}

TEST_F(CommandTest, SplitIntoProgramAndArguments) {
  struct Case {
    const char* command;
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {"Zmodem,D:\\BBS\\DSZ.COM port 2 sz D:\\TEMP\\NEWFILES.ZIP", "D:\\BBS\\DSZ.COM ",
       "port 2 sz D:\\TEMP\\NEWFILES.ZIP"},
      // Doubled blanks stay as they are.
      {"Zmodem,sz  -b  X.ZIP", "sz ", " -b  X.ZIP"},
      // A name with a blank in it still finds its program.
      {"Z modem,sz X.ZIP", "sz ", "X.ZIP"},
      // A command without arguments runs its program alone.
      {"Zmodem,zmsend", "zmsend", ""},
      // Without a name's comma the program starts at the beginning.
      {"sz X.ZIP", "sz ", "X.ZIP"},
      {"Zmodem,", "", ""},
  };
  for (const Case& c : cases) {
    door.config.ProtocolCount = 1;
    door.config.Protocols[1] = {"Z", "Zmodem", c.command};
    door.state.ProtocolChoice = 1;
    SplitProtocolCommand(door);
    EXPECT_EQ(door.state.ProgramText.View(), c.program) << c.command;
    EXPECT_EQ(door.state.ArgumentText.View(), c.arguments) << c.command;
  }
}

}  // namespace
}  // namespace tovran
