// The built door on a telnet socket, as a BBS hands one over: a TCP connection on 127.0.0.1 whose
// server end the door gets as fd:N,telnet, and a caller that speaks telnet, answers the prompts
// and receives the archive with the real rz through its own telnet layer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/caller_walk.h"
#include "support/telnet_client.h"
#include "support/tools_on_path.h"

namespace tovran::testing {
namespace {

// Everything the door says in telnet over a whole call: its own requests, and the refusal of
// the two options the client offered. Nothing is said twice.
std::string DoorCommands() {
  return DoorTelnetRequests() + DoorTelnetRefusals();
}

const std::string kArchive = "NEWFILES.RAW";

// Which of the door's two drivers carries the line.
enum class Driver { kFossil, kUart };

struct TelnetCall {
  explicit TelnetCall(long archiveSize, Driver driver = Driver::kFossil,
                      const std::map<std::string, std::string>& more = {}) {
    PutToolsOnPath();
    fixture.config.archivers = {"R,RAW,rawpack -s " + std::to_string(archiveSize)};
    fixture.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
    WriteFixtureSet(fixture, dir.path());
    std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());
    settings[driver == Driver::kFossil ? "TOVRAN_COM1" : "TOVRAN_UART1"] =
        "fd:" + std::to_string(tcp.server) + ",telnet";
    for (const auto& [name, value] : more) settings[name] = value;
    // The client negotiates as it connects, before the door has even started.
    client.SendRaw(ClientTelnetRequests());
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir.path(), settings);
    tcp.CloseServerEnd();
  }

  bool PassFilesLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind("NEWFILES", 0) == 0) return true;
    }
    return false;
  }

  // Make, All files, All areas, the only archiver; the protocol menu then waits, with the
  // archive made. Returns the archive as the door made it.
  std::string AnswerUpToProtocolMenu() {
    std::string scan;
    EXPECT_TRUE(WalkToProtocolMenu(client, scan)) << door->Log();
    return ReadFileBytes(dir / kArchive);
  }

  // Z at the protocol menu; returns once the door has announced the send.
  void StartZmodem() {
    client.Send("Z");
    std::string announced = client.ReadUntil("...\r\n\r\n\r\n");
    EXPECT_NE(announced.find("ready to Send "), std::string::npos) << announced;
    EXPECT_NE(announced.find(kArchive), std::string::npos) << announced;
  }

  TempDir dir;
  TempDir received;
  FixtureSet fixture = CallerFixture();
  LoopbackConnection tcp;
  TelnetClient client{tcp.client};
  std::unique_ptr<DoorProcess> door;
};

// The one file rz wrote.
std::string ReceivedFile(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    return ReadFileBytes(entry.path().string());
  }
  return {};
}

class TelnetTransfer : public ::testing::TestWithParam<Driver> {};

TEST_P(TelnetTransfer, CallerReceivesTheArchiveByteForByteWithRz) {
  TelnetCall call(200'000, GetParam());
  std::string archive = call.AnswerUpToProtocolMenu();
  if (HasFailure()) return;
  ASSERT_EQ(archive.size(), 200'000u);
  ASSERT_GT(std::count(archive.begin(), archive.end(), '\xff'), 10'000);

  call.StartZmodem();
  EXPECT_EQ(call.client.RunProgram({"rz", "-q"}, call.received.path()), 0) << call.door->Log();
  std::string got = ReceivedFile(call.received);
  EXPECT_EQ(got.size(), archive.size());
  EXPECT_TRUE(got == archive) << "the received archive differs from the door's";

  std::string result = call.client.ReadUntil("Transfer was Successful...");
  EXPECT_NE(result.find("Zmodem" + kSlot2 + " Transfer was Successful..."), std::string::npos)
      << result;
  // With the door's own UART driver the end of the prompt that follows never arrives: emptying
  // the line right after the prompt discards what the 16-byte transmit ring still holds.
  if (GetParam() == Driver::kFossil) {
    std::string prompt = call.client.ReadUntil("uit to BBS :");
    EXPECT_NE(prompt.find("uit to BBS :"), std::string::npos) << prompt;
  }
  // The door empties the line's input right after this prompt, so a key typed at once may be
  // lost, as on any line: the caller types it again until the door is gone.
  std::optional<int> code;
  for (int i = 0; i < 20 && !code; ++i) {
    call.client.Send("Q");
    code = call.door->WaitForExit(500);
  }
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(call.PassFilesLeft());
  call.client.ReadFor(100);
  EXPECT_EQ(call.client.commands(), DoorCommands());
}

// A caller on a terminal that decodes UTF-8, with TOVRAN_CHARSET=auto: his terminal is asked
// once where its cursor stands around an e acute, and the door's screens come in UTF-8; his
// cursor keys, each in one piece on the line, are no answer at any prompt; sz's bytes reach
// rz untouched through the relay.
TEST_P(TelnetTransfer, AUtf8CallersScreensKeysAndArchive) {
  TelnetCall call(200'000, GetParam(), {{"TOVRAN_CHARSET", "auto"}});
  ASSERT_EQ(call.client.ReadData(5), "\r\x1b[6n") << call.door->Log();
  call.client.Send("\x1b[24;1R");
  ASSERT_EQ(call.client.ReadData(6), "\xC3\xA9\x1b[6n");
  call.client.Send("\x1b[24;2R");
  ASSERT_EQ(call.client.ReadData(6), "\r    \r");
  const std::string opening = ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt();
  ASSERT_EQ(call.client.ReadData(opening.size()), opening) << call.door->Log();

  call.client.Send("\x1b[B");  // Down
  EXPECT_EQ(call.client.ReadFor(400), "") << "Down was taken as an answer";
  call.client.Send("M");
  const std::string toDate = Echo("Make Filelist\r\n") + AnsiDatePrompt();
  ASSERT_EQ(call.client.ReadData(toDate.size()), toDate);
  call.client.Send("\x1b[A");  // Up
  EXPECT_EQ(call.client.ReadFor(400), "") << "Up was taken as an answer";
  call.client.Send("A");
  const std::string toArea = Echo("All Files\r\n") + "\r\n" + AnsiAreaPrompt();
  ASSERT_EQ(call.client.ReadData(toArea.size()), toArea);
  call.client.Send("A");
  const std::string scan = call.client.ReadUntil("Protocol to use for Transfer");
  EXPECT_NE(scan.find(kSlot4 + "\xE2\x94\x8C" + kSlot5 + " Files in Listing " + kSlot4 +
                      "\xE2\x94\x90 \xE2\x94\x8C\xE2\x94\x80"),
            std::string::npos)
      << scan;
  EXPECT_NE(scan.find("\r\n\xE2\x94\x82" + std::string(18, ' ') + "\xE2\x94\x82 \xE2\x94\x82"),
            std::string::npos);
  call.client.ReadUntil(")uit :");
  const std::string archive = ReadFileBytes(call.dir / kArchive);
  ASSERT_EQ(archive.size(), 200'000u);

  call.client.Send("\x1b[D");  // Left
  EXPECT_EQ(call.client.ReadFor(400), "") << "Left was taken as an answer";
  call.StartZmodem();
  EXPECT_EQ(call.client.RunProgram({"rz", "-q"}, call.received.path()), 0) << call.door->Log();
  EXPECT_TRUE(ReceivedFile(call.received) == archive) << "the received archive differs";

  std::optional<int> code;
  for (int i = 0; i < 20 && !code; ++i) {
    call.client.Send("Q");
    code = call.door->WaitForExit(500);
  }
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(call.PassFilesLeft());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TelnetTransfer, ::testing::Values(Driver::kFossil, Driver::kUart),
                         [](const auto& info) {
                           return info.param == Driver::kFossil ? "FOSSIL" : "UART";
                         });

TEST(TelnetLine, HangingUpInTheMiddleOfTheTransferEndsTheDoorCleanly) {
  TelnetCall call(3'000'000);
  std::string archive = call.AnswerUpToProtocolMenu();
  if (HasFailure()) return;
  call.StartZmodem();
  // The caller hangs up with a tenth of the archive received.
  call.client.RunProgram({"rz", "-q"}, call.received.path(), 300'000);
  ASSERT_GE(call.client.relayedToProgram(), 300'000u) << call.door->Log();
  ASSERT_TRUE(call.client.closed());
  std::optional<int> code = call.door->WaitForExit(15'000);
  ASSERT_TRUE(code.has_value()) << "the door went on after the caller hung up\n"
                                << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_FALSE(call.PassFilesLeft());
}

// SIGTERM to the door while sz waits for a receiver that never answers: the relay passes the
// stop on to sz, and the door ends at once with the pass's files deleted.
TEST(TelnetLine, StopRequestWhileTheProtocolWaitsEndsBoth) {
  TelnetCall call(10'000);
  call.AnswerUpToProtocolMenu();
  if (HasFailure()) return;
  call.StartZmodem();
  if (HasFailure()) return;
  call.door->Signal(SIGTERM);
  std::optional<int> code = call.door->WaitForExit(8'000);
  ASSERT_TRUE(code.has_value()) << "the door waited for the protocol program\n" << call.door->Log();
  EXPECT_EQ(*code, 0) << call.door->Log();
  EXPECT_FALSE(call.PassFilesLeft());
}

}  // namespace
}  // namespace tovran::testing
