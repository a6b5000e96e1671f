// A whole door run in one process: a BBS written by the fixture writer into a temporary
// directory that is the door's current directory, the fake platform with keys from either
// side and a manual clock, and RunProgram's exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/fixture_text.h"
#include "run/context.h"
#include "support/fake_platform.h"

namespace tovran::testing {

// The cell screen, with every write logged where it began.
class RecordingScreen : public CellScreen {
 public:
  struct Written {
    int column = 0;
    int row = 0;
    std::uint8_t attribute = 0;
    std::string text;
  };
  void Write(std::string_view bytes) override {
    writes.push_back({CursorColumn(), CursorRow(), Attribute(), std::string(bytes)});
    CellScreen::Write(bytes);
  }
  // The door presents the screen whenever it waits for a key; each changed screen is kept,
  // so a test can look at it as it stood at that wait.
  void Present() override;
  // How many writes carried exactly this text.
  int CountWrites(std::string_view text) const;
  // The text of row from column on, count characters.
  std::string Text(int column, int row, int count) const;
  std::vector<Written> writes;
  std::vector<CellScreen> presented;

 private:
  std::uint64_t presentedGeneration_ = 0;
};

class DoorRun {
 public:
  // The default BBS: one ANSI caller JOHN SMITH (record 1) on COM1, the BBS in RG\ with its
  // data in RG\DATA\, one archiver and one protocol, the colours 14,7,15,3,11,14,10,7,15.
  DoorRun();
  DoorRun(const DoorRun&) = delete;

  // Writes the fixture; Run does it too unless it has been done.
  void WriteFiles();
  // Builds a Door on the fake platform with args, runs RunProgram and returns the exit code.
  int Run();

  // Keys typed by the caller (over the line) or the SysOp (local keyboard), delayMs from now.
  void CallerTypes(std::string_view keys, std::int64_t delayMs = 0) {
    fake.fossil.CallerTypes(keys, delayMs);
  }
  void LocalTypes(std::string_view keys, std::int64_t delayMs = 0) {
    fake.keyboard.Type(keys, delayMs);
  }

  // The host path of a DOS path relative to the door's directory.
  std::string HostPath(std::string_view dosPath) const;
  // Every byte sent to the caller's line.
  const std::string& Sent() const { return fake.fossil.sent; }
  // The last run's door, for its state and configuration.
  Door& door() { return *door_; }

  TempDir dir;
  FakePlatform fake{dir.path()};
  RecordingScreen screen;
  FixtureSet fixture;
  std::vector<std::string> args;

 private:
  bool written_ = false;
  std::unique_ptr<Door> door_;
};

// A Door on a fake platform without running it, for steps tested one at a time.
struct DoorOnFake {
  DoorOnFake();
  TempDir dir;
  FakePlatform fake{dir.path()};
  RecordingScreen screen;
  Door door{fake.Services()};
  std::string& Sent() { return fake.fossil.sent; }
  // Opens the caller's line on COM1 through the fake FOSSIL, as a pass would.
  void OpenLine();
  // The colour line's numbers in the nine slots, mapped; ANSI on or off for the caller.
  void SetColors(std::string_view colorLine, bool ansi = true);
};

// The bytes of ESC "[" and an ANSI parameter text.
std::string Ansi(std::string_view code);

}  // namespace tovran::testing
