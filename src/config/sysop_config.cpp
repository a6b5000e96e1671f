// The SysOp's command-line run: its date parameter and tovranno.cfg.
#include "config/sysop_config.h"

namespace tovran {

void ParseSysOpDate(Door&) {}
void LoadSysOpConfig(Door&) {}

}  // namespace tovran
