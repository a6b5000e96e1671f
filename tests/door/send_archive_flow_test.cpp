// The transfer step in whole door runs: the protocol menu, the protocol program on the
// caller's line, every way on after a successful or a failed transfer, and an archive that
// was not made by this run.
#include <gtest/gtest.h>

#include <string>

#include "door_texts.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

// Slots 8 and 9 of the default colour line: 7 and 15.
const std::string E8 = kSlot2;
const std::string E9 = kSlot3;

std::string Ready(const std::string& name, const std::string& archive = "NEWFILES.ZIP") {
  return "\r\n" + E9 + name + E8 + " ready to Send " + E9 + archive + E8 + "...\r\n\r\n\r\n";
}

std::string Failed(const std::string& name, const std::string& archive = "NEWFILES.ZIP") {
  return "\r\n" + E9 + name + E8 + " Transfer Failed...\r\n\r\n" + kSlot4 + "(" + kSlot5 + "R" +
         kSlot4 + ")erun TOVRAN, Re[" + kSlot5 + "T" + kSlot4 + "]ry Transfer of " + E9 + archive +
         kSlot4 + ", (" + kSlot5 + "Q" + kSlot4 + ")uit to BBS :";
}

std::string Succeeded(const std::string& name) {
  return "\r\n\r\n" + E9 + name + E8 + " Transfer was Successful...\r\n\r\n\r\n";
}

const std::string kSuccessPrompt = kSlot4 + "(" + kSlot5 + "R" + kSlot4 + ")erun TOVRAN, [" +
                                   kSlot5 + "Q" + kSlot4 + "]uit to BBS :";

// The line that ends a run's compression step: the archive's size.
std::string ArchiveSizeLine(const std::string& archive = "NEWFILES.ZIP") {
  return E8 + "File Size of " + E9 + archive + E8 + " = ";
}

// What the caller received after the compression step, from the empty line before the send.
std::string AfterCompression(const std::string& sent, const std::string& archive = "NEWFILES.ZIP") {
  std::size_t at = sent.find(ArchiveSizeLine(archive));
  if (at == std::string::npos) return "(no archive size line)";
  at = sent.find("\r\n", at);
  return sent.substr(at + 2);
}

// A new pass up to the first menu, where the caller quits to the BBS.
std::string PassThenQuit() {
  return ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt() + AnsiQuitToBbs();
}

// A caller's run that lists all files of the one area and goes on to the transfer.
class FlowRun {
 public:
  FlowRun() {
    FixtureArea area{"General Files", "GENERAL", "", ""};
    area.files = std::vector<FixtureFile>{{"README.TXT", "Read this first", 5, 12, 3450}};
    area.scanFlags = std::string("\x01", 1);
    run.fixture.bbs.areas.push_back(area);
    FixtureUser& john = run.fixture.bbs.users[0];  // as the texts of every pass show him
    john.minutesOnline = 1234;
    john.uploads = 3;
    john.kUploaded = 120;
    john.downloads = 9;
    john.kDownloaded = 450;
    john.credits = -5;
    john.debits = 17;
    run.fake.exec.archivers.insert("zip");
    // Make a listing of all files in all areas; the one archiver is taken without asking.
    run.CallerTypes("MAA", 2000);
  }
  // Keys at the prompts after the compression, each well after the one before.
  void Then(std::string_view keys, std::int64_t apartMs = 20000) {
    for (char key : keys) {
      nextKeyMs_ += apartMs;
      run.CallerTypes(std::string(1, key), nextKeyMs_);
    }
  }
  std::vector<std::string> Programs() const {
    std::vector<std::string> names;
    for (const ExecCall& call : run.fake.exec.calls) names.push_back(call.program);
    return names;
  }
  void ExpectPassFilesGone(const std::string& archive = "NEWFILES.ZIP") {
    EXPECT_FALSE(FileExists(run.dir / "NEWFILES.TXT"));
    EXPECT_FALSE(FileExists(run.dir / archive));
    EXPECT_FALSE(FileExists(run.dir / "SWAP.$$$"));
  }
  std::string After(const std::string& archive = "NEWFILES.ZIP") const {
    return AfterCompression(run.Sent(), archive);
  }

  DoorRun run;

 private:
  std::int64_t nextKeyMs_ = 10000;
};

// A failed transfer, then Retry: the same expanded command runs again (nothing is replaced a
// second time), and the success prompt follows.
TEST(TransferFlow, RetryAfterAFailureRunsTheSameCommandAgain) {
  FlowRun f;
  f.run.fixture.config.protocols = {"Z,Zmodem,sz -b %F port %P %F"};
  f.run.fake.exec.exitCodes = {0, 3, 0};  // zip, then sz twice
  f.Then("TQ");
  EXPECT_EQ(f.run.Run(), 0);
  EXPECT_EQ(f.After(), "\r\n" + Ready("Zmodem") + "\r\n" + Failed("Zmodem") + Echo("Retry\r\n") +
                           "\r\n" + Ready("Zmodem") + "\r\n" + Succeeded("Zmodem") +
                           kSuccessPrompt + AnsiQuitToBbs());
  ASSERT_EQ(f.Programs(), (std::vector<std::string>{"zip ", "sz ", "sz "}));
  const auto& calls = f.run.fake.exec.calls;
  EXPECT_EQ(calls[1].tail, "-b NEWFILES.ZIP port 1 NEWFILES.ZIP");
  EXPECT_EQ(calls[2].tail, calls[1].tail);
  EXPECT_EQ(calls[1].stdio, ChildStdio::kCallerLine);
  f.ExpectPassFilesGone();
}

// Every key of both prompts: Rerun starts a new pass, Quit returns to the BBS, Enter retries
// after a failure and quits after a success; other keys are ignored.
TEST(TransferFlow, AnswersAtThePromptsAfterTheTransfer) {
  enum Then { kRerun, kQuit, kRetryThenQuit };
  struct Case {
    int exitCode;
    std::string keys;
    Then then;
  };
  const Case cases[] = {
      {1, "xR", kRerun},          {1, "Q", kQuit},           {1, "\x1b", kQuit},
      {1, "\rQ", kRetryThenQuit}, {1, "TQ", kRetryThenQuit}, {0, "R", kRerun},
      {0, "Tq", kQuit},           {0, "\r", kQuit},          {0, "\x1b", kQuit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exitCode) + " keys " + c.keys);
    FlowRun f;
    f.run.fake.exec.exitCodeOf["sz"] = c.exitCode;
    f.Then(c.keys);
    if (c.then == kRerun) f.Then("Q");  // at the first menu of the new pass
    EXPECT_EQ(f.run.Run(), 0);
    std::string expected =
        "\r\n" + Ready("Zmodem") + "\r\n" +
        (c.exitCode == 0 ? Succeeded("Zmodem") + kSuccessPrompt : Failed("Zmodem"));
    switch (c.then) {
      case kRerun:
        expected += Echo("Rerun TOVRAN\r\n") + PassThenQuit();
        break;
      case kQuit:
        expected += AnsiQuitToBbs();
        break;
      case kRetryThenQuit:
        expected += Echo("Retry\r\n") + "\r\n" + Ready("Zmodem") + "\r\n" + Failed("Zmodem") +
                    AnsiQuitToBbs();
        break;
    }
    EXPECT_EQ(f.After(), expected);
    EXPECT_EQ(f.run.fake.exec.calls.size(), c.then == kRetryThenQuit ? 3u : 2u);
    f.ExpectPassFilesGone();
  }
}

// With AUTOQUIT a successful transfer returns to the BBS 1.5 seconds after its message,
// asking nothing; a failed one still asks.
TEST(TransferFlow, AutoQuitAfterASuccessOnly) {
  for (int exitCode : {0, 1}) {
    SCOPED_TRACE(exitCode);
    FlowRun f;
    f.run.fixture.config.autoQuit = "AUTOQUIT";
    f.run.fake.exec.exitCodeOf["sz"] = exitCode;
    if (exitCode != 0) f.Then("Q");
    EXPECT_EQ(f.run.Run(), 0);
    const std::string result = exitCode == 0 ? Succeeded("Zmodem") + "\r\n" + "\x1b[0;37m\r\n"
                                             : Failed("Zmodem") + AnsiQuitToBbs();
    EXPECT_EQ(f.After(), "\r\n" + Ready("Zmodem") + "\r\n" + result);
    const std::vector<int>& pauses = f.run.fake.clock.pauses;
    ASSERT_GE(pauses.size(), 2u);
    if (exitCode == 0) {
      EXPECT_EQ(pauses.back(), 1500);
      EXPECT_EQ(pauses[pauses.size() - 2], 500);
    } else {
      EXPECT_EQ(pauses.back(), 500);
    }
    f.ExpectPassFilesGone();
  }
}

std::string ProtocolMenu(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string menu = "\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool last = i + 1 == entries.size();
    menu += kSlot4 + (last ? "[" : "(") + kSlot5 + entries[i].first + kSlot4 +
            (last ? "]=" : ")=") + entries[i].second + "\r\n";
  }
  return menu + "\r\n" + kSlot4 + "Protocol to use for Transfer, (" + kSlot5 + "Q" + kSlot4 +
         ")uit :";
}

// Q quits at the protocol menu even when an entry's key is Q; Enter takes the last entry.
TEST(TransferFlow, ProtocolMenuWithAnEntryKeyedQ) {
  struct Case {
    std::string keys;
    std::string chosen;  // empty: quit
  };
  const Case cases[] = {{"Q", ""}, {"q", ""}, {"\x1b", ""}, {"x\r", "Zmodem"}, {"z", "Zmodem"}};
  const std::string menu = ProtocolMenu({{"Q", "Quick"}, {"Z", "Zmodem"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FlowRun f;
    f.run.fixture.config.protocols = {"Q,Quick,qz %F", "Z,Zmodem,sz %F"};
    f.Then(c.keys);
    f.Then("Q");  // at the next pass's first menu, or at the success prompt
    EXPECT_EQ(f.run.Run(), 0);
    std::string expected = "\r\n" + menu;
    if (c.chosen.empty()) {
      expected += Echo("Quit\r\n") + PassThenQuit();
      EXPECT_EQ(f.Programs(), std::vector<std::string>{"zip "});
    } else {
      expected += E9 + c.chosen + "\r\n" + Ready(c.chosen) + "\r\n" + Succeeded(c.chosen) +
                  kSuccessPrompt + AnsiQuitToBbs();
      EXPECT_EQ(f.Programs(), (std::vector<std::string>{"zip ", "sz "}));
    }
    EXPECT_EQ(f.After(), expected);
    f.ExpectPassFilesGone();
  }
}

// No protocol configured: the menu's prompt over an empty list; Enter is ignored, Q and Esc
// quit to a new pass, and nothing is run.
TEST(TransferFlow, NoProtocolConfigured) {
  for (std::string key : {"Q", "\x1b"}) {
    FlowRun f;
    f.run.fixture.config.protocols = {};
    f.Then("\rx" + key, 5000);  // well inside the minute the prompt waits for a key
    f.Then("Q");
    EXPECT_EQ(f.run.Run(), 0);
    EXPECT_EQ(f.After(), "\r\n" + ProtocolMenu({}) + Echo("Quit\r\n") + PassThenQuit());
    EXPECT_EQ(f.Programs(), std::vector<std::string>{"zip "});
    f.ExpectPassFilesGone();
  }
}

// An empty ArchiveBase names the archive ".ZIP" in the door's directory, which the run
// deletes like any other archive.
TEST(TransferFlow, ArchiveOfAnEmptyBaseIsDeletedToo) {
  FlowRun f;
  f.run.fixture.config.archiveBase = "";
  f.Then("Q");
  EXPECT_EQ(f.run.Run(), 0);
  EXPECT_EQ(f.After(".ZIP"), "\r\n" + Ready("Zmodem", ".ZIP") + "\r\n" + Succeeded("Zmodem") +
                                 kSuccessPrompt + AnsiQuitToBbs());
  ASSERT_EQ(f.run.fake.exec.calls.size(), 2u);
  EXPECT_EQ(f.run.fake.exec.calls[0].tail, "-q .ZIP NEWFILES.TXT");
  EXPECT_EQ(f.run.fake.exec.calls[1].tail, ".ZIP");
  f.ExpectPassFilesGone(".ZIP");
}

// An archive left by another run is never measured or sent: the archiver that fails, is not
// there, or is ended by a signal (after writing part of an archive) meets the missing
// archive's stop, error 2, and no protocol runs.
TEST(TransferFlow, StaleArchiveIsNeverSent) {
  enum Archiver { kFails, kMissing, kKilled };
  for (Archiver archiver : {kFails, kMissing, kKilled}) {
    SCOPED_TRACE(static_cast<int>(archiver));
    FlowRun f;
    WriteFileBytes(f.run.dir / "NEWFILES.ZIP", "another caller's listing");
    FakeDosExec& exec = f.run.fake.exec;
    switch (archiver) {
      case kFails:
        exec.archivers.clear();
        exec.exitCodeOf["zip"] = 12;
        break;
      case kMissing:
        exec.missing.insert("zip");
        break;
      case kKilled:
        exec.signalOf["zip"] = 9;
        break;
    }
    EXPECT_EQ(f.run.Run(), 2);
    const std::string& sent = f.run.Sent();
    EXPECT_NE(sent.find(" is Complete...\r\n"), std::string::npos);
    EXPECT_EQ(sent.find(ArchiveSizeLine()), std::string::npos);
    EXPECT_EQ(sent.find("ready to Send"), std::string::npos);
    EXPECT_EQ(sent.find("another caller's"), std::string::npos);
    for (const ExecCall& call : exec.calls) EXPECT_EQ(call.program, "zip ");
    EXPECT_FALSE(FileExists(f.run.dir / "NEWFILES.ZIP"));
    EXPECT_FALSE(FileExists(f.run.dir / "SWAP.$$$"));
  }
}

}  // namespace
}  // namespace tovran::testing
