// The archiver menu that the caller answers before the listing is made.
#pragma once

#include "run/context.h"

namespace tovran {

// The archiver menu: true when an archiver was chosen, false when the caller quit.
bool ChooseArchiver(Door& door);
// The list of archivers, the last one bracketed, and the prompt; the cursor stays on it.
void ShowArchiverMenu(Door& door);

}  // namespace tovran
