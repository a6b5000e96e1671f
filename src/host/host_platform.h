// The host platform: every service of the platform layer on a POSIX system, set up from the
// SysOp's settings.
#pragma once

#include <memory>
#include <string>

#include "host/host_line.h"
#include "host/settings.h"
#include "platform/platform.h"

namespace tovran {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  virtual Platform& Services() = 0;
  // Puts the SysOp's terminal back as it was found (also run by the exit paths).
  virtual void Restore() = 0;
};

// options: the caller's line as the command line hands it over.
std::unique_ptr<HostPlatform> CreateHostPlatform(const Settings& settings,
                                                 const HostLineOptions& options = {});
// The services a check of the setup reads with: the drives, the files, the clock, a screen
// nobody sees and the programs' lookup. No console is taken, no line opened, no log kept.
std::unique_ptr<HostPlatform> CreateCheckPlatform(const Settings& settings);

// The SysOp's terminal, as descriptors for the keyboard and the screen (-1 when none).
struct HostConsole {
  int keyboardFd = -1;
  int screenFd = -1;
  int ownedFd = -1;     // a terminal opened by name; its owner closes it
  std::string problem;  // why the terminal named by the setting is not used
};

// Picks the local console. A terminal named by consoleSetting (the console setting) serves as both
// keyboard and screen. Without one, standard input and output serve when both are terminals
// and the caller's line does not run over them; otherwise there is no local console.
HostConsole OpenConsole(const char* consoleSetting, bool lineUsesStandardStreams, int stdinFd = 0,
                        int stdoutFd = 1);

}  // namespace tovran
