// Steps of the archive and transfer whose modules are still being written.
#include "door/door_files.h"
#include "transfer/transfer.h"

namespace tovran {

bool ChooseArchiver(Door& door) {
  door.state.ArchiverChoice = 1;
  return true;
}
void CompressionStep(Door&) {}
void SendArchive(Door& door) {
  DeleteListingAndArchive(door);
  throw ProgramEnd{0};
}
void RunChild(Door&, std::string_view, std::string_view) {}

}  // namespace tovran
