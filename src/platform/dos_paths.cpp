// Telling the SysOp where a DOS path led on this machine.
#include "platform/dos_paths.h"

#include <filesystem>
#include <system_error>

namespace tovran {

std::string HostPathOf(const DosPaths& paths, std::string_view dosPath) {
  std::string host = paths.Resolve(dosPath);
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(host, ec);
  return ec ? host : absolute.lexically_normal().string();
}

std::string DescribeDosPath(const DosPaths& paths, std::string_view dosPath) {
  if (dosPath.empty()) return "";
  const std::string host = HostPathOf(paths, dosPath);
  const bool hasDrive =
      dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'));
  const bool rooted = !hasDrive && (dosPath[0] == '\\' || dosPath[0] == '/');
  if (rooted && host == dosPath) return "";
  std::string text = std::string(dosPath) + " is " + host + " here";
  if (hasDrive) {
    char letter = static_cast<char>(dosPath[0] & ~0x20);
    const std::string setting = paths.DriveSetting(letter);
    if (paths.DriveFolder(letter)) {
      text += " (" + setting + ")";
    } else {
      text += ": " + setting + ", so " + letter + ": is the host's root";
    }
  } else if (!rooted) {
    text += " (relative to the door's current folder)";
  }
  return text;
}

}  // namespace tovran
