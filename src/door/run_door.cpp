// The door driver.
#include "door/run.h"

namespace tovran {

void RunDoor(Door&) { throw ProgramEnd{0}; }

}  // namespace tovran
