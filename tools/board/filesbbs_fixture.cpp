// FILES.BBS areas written to disk.
#include "board/filesbbs_fixture.h"

#include <filesystem>

#include "board/file_bytes.h"

namespace tovran::testing {

// Creates each area's folder below root, with an empty folder name meaning root itself, then
// writes the list there and fills every listed file with its size in 'x' bytes.
void WriteListBoard(const std::vector<ListArea>& areas, const std::string& root) {
  for (const ListArea& a : areas) {
    std::string folder = a.folder.empty() ? root : root + "/" + a.folder;
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/" + a.listName, a.list);
    for (const ListedOnDisk& f : a.files)
      WriteFileBytes(folder + "/" + f.name, std::string(f.size, 'x'));
  }
}

}  // namespace tovran::testing
