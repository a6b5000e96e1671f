// The archiver menu.
#include "transfer/transfer.h"

namespace tovran {

bool ChooseArchiver(Door& door) {
  door.state.ArchiverChoice = 1;
  return true;
}

}  // namespace tovran
