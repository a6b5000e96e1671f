// The caller's character set: code page 437 as the door has always sent it, or UTF-8 for a
// terminal that decodes it, set by the SysOp or asked of the caller's terminal.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// Once per run, on the first caller's pass once his line is open and before anything is sent
// to him: the character set of the setting, or for "auto" the answer of his terminal. A
// setting that names no character set is told to the SysOp and the caller gets code page 437.
void ChooseCallerCharset(Door& door);

// Asks the caller's terminal where its cursor stands before and after one character of two
// UTF-8 bytes: a terminal that decodes UTF-8 moves one column, one that shows the bytes as
// they are moves two. False when it moved otherwise or did not answer within a second. The
// character is blanked again.
bool CallerTerminalDecodesUtf8(Door& door);

}  // namespace tovran
