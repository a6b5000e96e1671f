// The protocol menu and the transfer.
#include "door/door_files.h"
#include "transfer/transfer.h"

namespace tovran {

void SendArchive(Door& door) {
  DeleteListingAndArchive(door);
  throw ProgramEnd{0};
}

}  // namespace tovran
