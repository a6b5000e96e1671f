// One resolver for every path the door opens, creates, erases or hands to a child program.
#pragma once

#include <string>
#include <string_view>

namespace tovran {

class DosPaths {
 public:
  virtual ~DosPaths() = default;
  // The host path of a file or directory. A component that does not exist as spelled is
  // matched case-insensitively; where nothing matches, the spelling is kept. So a new file
  // is named as given unless one of that name exists in another case, which it then replaces
  // instead of making a twin.
  virtual std::string Resolve(std::string_view dosPath) const = 0;
};

}  // namespace tovran
