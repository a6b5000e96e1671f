// The caller's character set: the SysOp's setting, and the question to the caller's terminal.
#include "terminal/caller_charset.h"

#include "run/call_log_events.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "util/ascii.h"

namespace tovran {
namespace {

constexpr int kAnswerWaitMs = 1000;

// The cursor position report ESC "[" row ";" column "R" within a second of asking. Bytes
// around it are dropped: nothing has been asked of the caller yet. The second holds however
// many bytes come in it.
bool ReadCursorReport(Door& door, int& row, int& column) {
  enum class Stage { kEsc, kBracket, kRow, kColumn };
  Stage stage = Stage::kEsc;
  const std::int64_t asked = ClockMs(door);
  ComSendGathered(door.serial);
  for (;;) {
    if (door.platform.process && door.platform.process->StopRequested()) return false;
    if (!ComCarrier(door.serial)) return false;
    const std::int64_t waited = MsSince(door, asked);
    if (waited >= kAnswerWaitMs) return false;
    const std::uint8_t b = ComReadChar(door.serial);
    if (b == 0) {
      const std::int64_t left = kAnswerWaitMs - waited;
      door.platform.idle->Wait(static_cast<int>(left < kIdleWaitMs ? left : kIdleWaitMs));
      continue;
    }
    const bool digit = b >= '0' && b <= '9';
    switch (stage) {
      case Stage::kEsc:
        if (b == static_cast<std::uint8_t>(kEsc)) stage = Stage::kBracket;
        break;
      case Stage::kBracket:
        stage = b == '[' ? Stage::kRow : b == static_cast<std::uint8_t>(kEsc) ? stage : Stage::kEsc;
        row = 0;
        break;
      case Stage::kRow:
        if (digit && row < 1000) {
          row = row * 10 + (b - '0');
        } else if (b == ';') {
          stage = Stage::kColumn;
          column = 0;
        } else {
          stage = b == static_cast<std::uint8_t>(kEsc) ? Stage::kBracket : Stage::kEsc;
        }
        break;
      case Stage::kColumn:
        if (digit && column < 1000) {
          column = column * 10 + (b - '0');
        } else if (b == 'R') {
          return true;
        } else {
          stage = b == static_cast<std::uint8_t>(kEsc) ? Stage::kBracket : Stage::kEsc;
        }
        break;
    }
  }
}

}  // namespace

bool CallerTerminalDecodesUtf8(Door& door) {
  SerialPort& port = door.serial;
  // From column 1, so the character cannot wrap; "\xC3\xA9" is e acute in UTF-8, and two
  // characters on a terminal that shows the bytes as they come.
  ComWriteText(port, "\r\x1b[6n");
  int row = 0, column = 0;
  bool utf8 = false;
  if (ReadCursorReport(door, row, column)) {
    ComWriteText(port, "\xC3\xA9\x1b[6n");
    int rowAfter = 0, columnAfter = 0;
    utf8 = ReadCursorReport(door, rowAfter, columnAfter) && rowAfter == row &&
           columnAfter == column + 1;
  }
  // Blanks the character, or what a terminal without ANSI made of the question.
  ComWriteText(port, "\r    \r");
  ComSendGathered(port);
  return utf8;
}

void ChooseCallerCharset(Door& door) {
  CallerTerminal& caller = door.caller;
  if (caller.charsetChosen) return;
  caller.charsetChosen = true;
  const CallerCharsetChoice& setting = door.platform.callerCharset;
  if (!setting.told.empty()) {
    TellSysOp(door, setting.told);
    return;
  }
  switch (setting.charset) {
    case CallerCharset::kCp437:
      return;
    case CallerCharset::kUtf8:
      caller.utf8 = true;
      return;
    case CallerCharset::kAuto:
      // Nobody to ask on a local call.
      if (!door.state.Remote) return;
      caller.utf8 = CallerTerminalDecodesUtf8(door);
      LogEvent(door, caller.utf8 ? "the caller's terminal decodes UTF-8"
                                 : "the caller's terminal is taken as code page 437");
      return;
  }
}

}  // namespace tovran
