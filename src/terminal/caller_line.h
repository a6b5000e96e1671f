// The caller's line as a call opens and clears it: at the drop file's port and rate, its
// buffers emptied where the door's last output is not lost.
#pragma once

#include "run/context.h"

namespace tovran {

// Opens ComPort (nothing for a local call, COM0), at LineRate when the drop file gave one,
// sets its framing and clears it. A line that cannot be had is told to the SysOp: the call
// goes on at the console, or ends when there is none.
void OpenCallerLine(Door& door);
// Lets the door's last output go, within limits, then empties both buffers and forgets a key
// begun.
void ClearLine(Door& door);

}  // namespace tovran
