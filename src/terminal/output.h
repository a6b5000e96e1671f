// Dual output: every text for the caller goes to the serial line (while a carrier is present)
// and to the local screen; colours through the nine colour slots.
#pragma once

#include <string_view>

#include "run/context.h"

namespace tovran {

void WriteText(Door& door, std::string_view text);
// WriteText of a text that only shows progress (the scan's record counter): drawn on the
// local screen only where one is shown.
void WriteProgressText(Door& door, std::string_view text);
void WriteLine(Door& door, std::string_view text);
void SelectColor(Door& door, ColorRole role);
// The local half of SelectColor: the slot's colour number as the local attribute.
void SelectLocalColor(Door& door, ColorRole role);
// SelectColor(role), then the text, with or without a line end.
void EchoChoice(Door& door, ColorRole role, std::string_view text, bool lineEnd);
void MapColorSlots(Door& door);
void ClearColorSlots(Door& door);
void RestoreScreen(Door& door);

// A line for the SysOp alone, about something on this machine he is to fix: on the local
// screen in light red, and on standard error when there is no local screen.
void TellSysOp(Door& door, std::string_view text);
// What the screen has already said in the door's own words, for a SysOp who does not see the
// screen: in the call log, and on standard error when there is no local screen.
void NoteForSysOp(Door& door, std::string_view text);

// The ANSI code of a colour number text ("0" to "15"), empty when it names none.
std::string_view AnsiCodeFor(std::string_view colorNumber);

// Local-only writes in a fixed attribute (status bar, SysOp-mode lines).
void LocalWrite(Door& door, std::uint8_t attribute, std::string_view text);
void LocalWriteLine(Door& door, std::uint8_t attribute, std::string_view text);

// A pause that only lets the SysOp read the local screen. A SysOp run without a console (a
// batch job, cron, a pipe) has nobody to read it and goes on at once; a caller's run, and a
// SysOp run with a console, pause.
void ReadingPause(Door& door, int milliseconds);

}  // namespace tovran
