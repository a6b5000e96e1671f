// Running child programs.
#include "transfer/transfer.h"

namespace tovran {

void RunChild(Door&, std::string_view, std::string_view) {}

}  // namespace tovran
