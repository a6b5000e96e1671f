// Saying a message to the SysOp in every place its kind asks for.
#include "run/sysop_messages.h"

#include "platform/standard_error.h"
#include "platform/text_screen.h"
#include "run/call_log_events.h"

namespace tovran {
namespace {

// The colour the door's warnings to the SysOp are drawn in.
constexpr std::uint8_t kWarningAttribute = 12;

bool ToStandardError(const Platform& platform, const DoorState& state, StandardErrorWhen when) {
  switch (when) {
    case StandardErrorWhen::kHeadless:
      return platform.headless;
    case StandardErrorWhen::kNotOnConsole:
      return platform.headless || !platform.errorsOnConsole;
    case StandardErrorWhen::kHeadlessOrSysOp:
      return platform.headless || (state.SysOpMode && !platform.errorsOnConsole);
  }
  return false;
}

}  // namespace

void SayToSysOp(Door& door, std::string_view text, const SysOpMessage& how) {
  if (how.onScreen) {
    TextScreen& screen = *door.platform.screen;
    const std::uint8_t attribute = screen.Attribute();
    screen.SetAttribute(kWarningAttribute);
    screen.WriteLine(text);
    screen.SetAttribute(attribute);
    screen.Present();
  }
  if (how.inLog) LogEvent(door, text);
  if (!ToStandardError(door.platform, door.state, how.standardError)) return;
  if (how.tagged) {
    TellOnStandardError(text);
  } else {
    LineOnStandardError(text);
  }
}

}  // namespace tovran
