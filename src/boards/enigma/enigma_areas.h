// ENiGMA½'s file areas from config.hjson's fileBase.areas: tag, name and read rule, in the
// order its own file-area list shows them.
#pragma once

#include <string>
#include <vector>

#include "boards/enigma/hjson.h"

namespace tovran {

struct EnigmaConfiguredArea {
  std::string tag;      // the key under fileBase.areas
  std::string name;     // may hold pipe codes, UTF-8
  std::string readAcs;  // acs.read, or the default rule
  std::string sort;     // "sort" as written, empty where there is none
};

// The areas callers see, sorted as ENiGMA½ sorts them: by "sort" numerically where both are
// numbers, else by "sort" or the name in natural order; the config's order among equals. Its
// two internal areas (message attachments, temporary downloads) are never among them.
std::vector<EnigmaConfiguredArea> EnigmaAreasOf(const HjsonValue& config);

}  // namespace tovran
