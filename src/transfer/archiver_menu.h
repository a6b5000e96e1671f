// The archiver menu that the caller answers before the listing is made.
#pragma once

#include "door/door.h"

namespace tovran {

// The list of archivers, the last one bracketed, and the prompt; the cursor stays on it.
void ShowArchiverMenu(Door& door);

}  // namespace tovran
