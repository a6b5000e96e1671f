// The SysOp's standard error: the one place where the door writes to it, for the messages that
// go there when nobody sees the screen or a script is left only standard error to go by.
#pragma once

#include <string_view>

namespace tovran {

// "tovran: <text>\n"; a text of several lines keeps them.
void TellOnStandardError(std::string_view text);
// A line as it stands, with its newline.
void LineOnStandardError(std::string_view line);

}  // namespace tovran
