// One resolver for every path the door opens, creates, erases or hands to a child program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovran {

class DosPaths {
 public:
  virtual ~DosPaths() = default;
  // The host path of a file or directory. A component that does not exist as spelled is
  // matched case-insensitively; where nothing matches, the spelling is kept. So a new file
  // is named as given unless one of that name exists in another case, which it then replaces
  // instead of making a twin. It cannot fail: a path that leads nowhere fails where it is
  // opened.
  virtual std::string Resolve(std::string_view dosPath) const = 0;
  // The host folder a setting maps drive letter to; nullopt when none does (the letter then
  // stands for the host's root).
  virtual std::optional<std::string> DriveFolder(char letter) const = 0;
  // How the SysOp maps drive letter (upper case), in his own words: the setting with its
  // folder, or the setting that is not set.
  virtual std::string DriveSetting(char letter) const = 0;
  // A resolver may keep what it found; this forgets all of it (a new pass, or an open
  // through a kept path that failed), so the next lookup looks at the disk again. It cannot
  // fail.
  virtual void ForgetResolved() const = 0;
};

// The host path a DOS path leads to, from the root, as the disk spells it.
std::string HostPathOf(const DosPaths& paths, std::string_view dosPath);

// For the SysOp: where a DOS path led on this machine and which drive setting took it there,
// e.g. "C:\RG\DORINFO1.DEF is /RG/DORINFO1.DEF here: <C's setting> is not set, so C: is the
// host's root". Empty when the path is a host path already and needs no telling.
std::string DescribeDosPath(const DosPaths& paths, std::string_view dosPath);

}  // namespace tovran
