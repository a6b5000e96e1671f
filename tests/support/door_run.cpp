// The door-run harness.
#include "support/door_run.h"

#include "config/door_config.h"
#include "door/run_program.h"
#include "support/default_caller.h"
#include "terminal/caller_line.h"
#include "terminal/keys.h"
#include "terminal/output.h"

namespace tovran::testing {

int RecordingScreen::CountWrites(std::string_view text) const {
  int n = 0;
  for (const Written& w : writes) n += w.text == text ? 1 : 0;
  return n;
}

std::string RecordingScreen::Text(int column, int row, int count) const {
  std::string out;
  for (int c = column; c < column + count && c <= kScreenColumns; ++c) {
    out.push_back(static_cast<char>(At(c, row).ch));
  }
  return out;
}

void RecordingScreen::Present() {
  if (Generation() == presentedGeneration_ && !presented.empty()) return;
  presentedGeneration_ = Generation();
  presented.push_back(static_cast<const CellScreen&>(*this));
}

DoorRun::DoorRun() {
  fake.Services().screen = &screen;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    fake.paths.MapDrive(letter, dir.path() + "/" + std::string(1, letter));
  }
  BbsFixture& bbs = fixture.bbs;
  bbs.dataDirectory = "RG\\DATA\\";
  bbs.users.push_back(JohnSmith());
  fixture.config.bbsPath = "RG\\";
  fixture.drop.portLine = "COM1";
  fixture.drop.rateLine = "2400";
  fixture.drop.firstName = "john";
  fixture.drop.lastName = "smith";
}

void DoorRun::WriteFiles() {
  WriteFixtureSet(fixture, dir.path());
  written_ = true;
}

int DoorRun::Run() {
  if (!written_) WriteFiles();
  door_ = std::make_unique<Door>(fake.Services(), args);
  return RunProgram(*door_);
}

std::string DoorRun::HostPath(std::string_view dosPath) const {
  return HostPathUnder(dir.path(), dosPath);
}

DoorOnFake::DoorOnFake() {
  fake.Services().screen = &screen;
  ComStartup(door.serial, fake.Services());
}

void DoorOnFake::OpenLine() {
  door.state.ComPort = 1;
  OpenCallerLine(door);
  door.state.Remote = ComCarrier(door.serial);
}

void DoorOnFake::SetColors(std::string_view colorLine, bool ansi) {
  ClearColorSlots(door);
  auto numbers = SplitColorLine(colorLine);
  for (int i = 1; i <= kColorSlots; ++i) door.state.ColorSlots[i].ColorNumber = numbers[i];
  MapColorSlots(door);
  door.state.AnsiPrefix = ansi ? "\x1b[" : "";
  if (!ansi) ClearColorSlots(door);
}

std::string Ansi(std::string_view code) {
  return "\x1b[" + std::string(code);
}

}  // namespace tovran::testing
