// The area scan and the listing writer.
#include "listing/area_scan.h"

namespace tovran {

void AreaScan(Door&) {}

}  // namespace tovran
