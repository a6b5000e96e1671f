// A board of FILES.BBS lists: area folders, each with its list (in the spelling given) and
// the files it names, written as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovran::testing {

struct ListedOnDisk {
  std::string name;
  std::uint64_t size = 0;  // bytes of the file written beside the list
};

struct ListArea {
  std::string folder;  // below the root, "/" between parts
  std::string listName = "FILES.BBS";
  std::string list;  // the list's bytes
  std::vector<ListedOnDisk> files;
};

void WriteListBoard(const std::vector<ListArea>& areas, const std::string& root);

}  // namespace tovran::testing
