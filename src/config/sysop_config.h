// The SysOp's command-line run: its date parameter and tovranno.cfg.
#pragma once

#include "run/context.h"

namespace tovran {

// SysOp mode only: the date parameter without its first character becomes ScanDate.
void ParseSysOpDate(Door& door);
// SysOp mode only: the mode's announcement, then tovranno.cfg.
void LoadSysOpConfig(Door& door);

}  // namespace tovran
