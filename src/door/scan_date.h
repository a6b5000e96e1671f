// The typed date of the date prompt, and the prompt's answer taken as the scan date.
#pragma once

#include "run/context.h"

namespace tovran {

// The typed date, begun with the "0" or "1" in LastKey. True when the date was taken; false
// when the caller backed up over the first digit, to answer the date prompt again.
bool ReadScanDate(Door& door);
// The date prompt's answer (typed date, last logon date or all files) into ScanDate.
void TakeScanDate(Door& door);

}  // namespace tovran
