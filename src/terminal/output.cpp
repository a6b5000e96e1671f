// Dual output to the caller's line and the local screen, and the colour slots.
#include "terminal/output.h"

#include <array>
#include <string>

#include "run/sysop_messages.h"
#include "util/ascii.h"
#include "util/cp437.h"

namespace tovran {
namespace {

struct ColorCode {
  std::string_view number;
  std::string_view ansi;
};

constexpr std::array<ColorCode, 16> kColorTable{{
    {"0", "0;30m"},
    {"1", "0;34m"},
    {"2", "0;32m"},
    {"3", "0;36m"},
    {"4", "0;31m"},
    {"5", "0;35m"},
    {"6", "0;31;33m"},
    {"7", "0;37m"},
    {"8", "1;30m"},
    {"9", "1;34m"},
    {"10", "1;32m"},
    {"11", "1;36m"},
    {"12", "1;31m"},
    {"13", "1;35m"},
    {"14", "1;33m"},
    {"15", "1;37m"},
}};

// A text of the door's own (at most 255 bytes, as WriteText and WriteLine cut it) queued for the
// caller in his character set. Code page 437 goes as it is. For a terminal that decodes UTF-8 each
// byte from 80h up goes as the UTF-8 of its glyph, and ASCII as it is: the control codes, and with
// them the ANSI sequences, are the terminal's and are never glyphs on the line. Only the door's own
// text passes here; a protocol program's bytes reach the line without the door.
[[gnu::noinline]] void QueueAsUtf8(Door& door, std::string_view text);

void QueueForCaller(Door& door, std::string_view text) {
  if (!door.caller.utf8) {
    ComWriteText(door.serial, text);
    return;
  }
  QueueAsUtf8(door, text);
}

// Apart from QueueForCaller, so that code page 437's texts, the scan's many, do not set up
// the room for the glyphs.
void QueueAsUtf8(Door& door, std::string_view text) {
  // Most of the door's texts are ASCII through and through, and go as they are.
  std::size_t ascii = 0;
  while (ascii < text.size() && static_cast<std::uint8_t>(text[ascii]) < 0x80) ++ascii;
  if (ascii == text.size()) {
    ComWriteText(door.serial, text);
    return;
  }
  char buffer[255 * 3];
  std::char_traits<char>::copy(buffer, text.data(), ascii);
  std::size_t n = ascii;
  for (char c : text.substr(ascii)) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      buffer[n++] = c;
      continue;
    }
    const std::string_view glyph = Cp437ToUtf8(byte);
    std::char_traits<char>::copy(buffer + n, glyph.data(), glyph.size());
    n += glyph.size();
  }
  ComWriteText(door.serial, std::string_view(buffer, n));
}

void SendToCaller(Door& door, std::string_view text) {
  SerialPort& port = door.serial;
  if (!ComCarrier(port)) return;
  while (!ComTxRoom(port)) door.platform.idle->Wait(1);
  QueueForCaller(door, text.substr(0, 255));
}

}  // namespace

std::string_view AnsiCodeFor(std::string_view colorNumber) {
  for (const auto& entry : kColorTable) {
    if (entry.number == colorNumber) return entry.ansi;
  }
  return {};
}

void WriteText(Door& door, std::string_view text) {
  text = text.substr(0, 255);
  SendToCaller(door, text);
  if (text.empty() || text[0] != kEsc) door.platform.screen->Write(text);
}

void WriteLine(Door& door, std::string_view text) {
  text = text.substr(0, 255);
  SerialPort& port = door.serial;
  if (ComCarrier(port)) {
    while (!ComTxRoom(port)) door.platform.idle->Wait(1);
    QueueForCaller(door, text);
    ComWriteChar(port, 13);
    ComWriteChar(port, 10);
  }
  if (text.empty() || text[0] != kEsc) door.platform.screen->WriteLine(text);
}

void SelectLocalColor(Door& door, ColorRole role) {
  const int slot = static_cast<int>(role);
  if (slot < 1 || slot > kColorSlots) return;
  std::string_view number = door.state.ColorSlots[slot].ColorNumber.View().substr(0, 4);
  if (!AnsiCodeFor(number).empty()) {
    door.platform.screen->SetAttribute(static_cast<std::uint8_t>(std::stoi(std::string(number))));
  }
}

void SelectColor(Door& door, ColorRole role) {
  const int slot = static_cast<int>(role);
  if (slot < 1 || slot > kColorSlots) return;
  const ColorSlot& s = door.state.ColorSlots[slot];
  if (!s.AnsiCode.empty()) {
    std::string code = door.state.AnsiPrefix.Str();
    code.append(s.AnsiCode.View());
    WriteText(door, code);
  }
  SelectLocalColor(door, role);
}

void MapColorSlots(Door& door) {
  for (int i = 1; i <= kColorSlots; ++i) {
    ColorSlot& s = door.state.ColorSlots[i];
    std::string_view code = AnsiCodeFor(s.ColorNumber.View());
    if (!code.empty()) s.AnsiCode = code;
  }
}

void ClearColorSlots(Door& door) {
  for (auto& s : door.state.ColorSlots) {
    s.ColorNumber.Clear();
    s.AnsiCode.Clear();
  }
}

void RestoreScreen(Door& door) {
  TextScreen& screen = *door.platform.screen;
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  screen.GotoXY(1, kScreenRows);
  screen.SetAttribute(7);
  screen.WriteLine(std::string_view("\0", 1));
  screen.Present();
}

void EchoChoice(Door& door, ColorRole role, std::string_view text, bool lineEnd) {
  SelectColor(door, role);
  if (lineEnd) {
    WriteLine(door, text);
  } else {
    WriteText(door, text);
  }
}

void LocalWrite(Door& door, std::uint8_t attribute, std::string_view text) {
  door.platform.screen->SetAttribute(attribute);
  door.platform.screen->Write(text);
}

void LocalWriteLine(Door& door, std::uint8_t attribute, std::string_view text) {
  door.platform.screen->SetAttribute(attribute);
  door.platform.screen->WriteLine(text);
}

void TellSysOp(Door& door, std::string_view text) {
  SayToSysOp(door, text, {.onScreen = true});
}

void NoteForSysOp(Door& door, std::string_view text) {
  SayToSysOp(door, text, {.inLog = true});
}

void ReadingPause(Door& door, int milliseconds) {
  if (door.state.SysOpMode && door.platform.headless) return;
  ComSendGathered(door.serial);
  door.platform.clock->Pause(milliseconds);
}

}  // namespace tovran
