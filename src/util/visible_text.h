// Text from outside the door (a drop file, a configuration, the BBS's files, a setting, a
// child) made fit to show the SysOp: every control character is written out, never sent.
#pragma once

#include <string>
#include <string_view>

namespace tovran {

// Code page 437 text, as the BBS's files hold it: bytes 80h-FFh are its letters (written in
// UTF-8); a C0 control, NUL included, or DEL is written \xNN (ESC is \x1b).
std::string VisibleCp437(std::string_view text);

// UTF-8 text (the host's paths and settings): C0 and DEL are written \xNN, the C1 controls
// U+0080-U+009F \u0080-\u009f, and a byte that begins no character \xNN too.
std::string VisibleUtf8(std::string_view text);

}  // namespace tovran
