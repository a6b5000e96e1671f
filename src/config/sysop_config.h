// The SysOp's command-line run: its date parameter and tovranno.cfg.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// SysOp mode only: the date parameter without its first character becomes ScanDate. A date
// that is not MM/DD/YY after that character is kept as it is, and the SysOp is told.
void ParseSysOpDate(Door& door);
// What is wrong with the date parameter as the SysOp run reads it (one leading character,
// then MM/DD/YY); empty when nothing is, or when there is none.
std::string SysOpDateProblem(std::string_view parameter);
// SysOp mode only: the mode's announcement, then tovranno.cfg.
void LoadSysOpConfig(Door& door);
// Reads tovranno.cfg into DoorConfig (the reading alone, as LoadSysOpConfig does it); afterOpen
// runs once the file is open.
void ReadSysOpConfigFile(Door& door, const std::function<void()>& afterOpen = {});

}  // namespace tovran
