// The compression step after the listing is complete.
#include "transfer/transfer.h"

namespace tovran {

void CompressionStep(Door&) {}

}  // namespace tovran
