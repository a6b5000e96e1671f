// Child programs on POSIX: posix_spawn and never a shell. The command tail is split at blanks
// into arguments and the DOS paths in it, and the program itself, are found through DosPaths.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_exec.h"
#include "platform/dos_paths.h"

namespace tovran {

// An argument that begins with a drive letter and ":" ("D:\TEMP", "c:").
bool HasDrivePrefix(std::string_view argument);

// The child's arguments: the tail's pieces, of which exactly the door's own paths (as they
// stand in the tail) and the arguments with a drive prefix are resolved to host paths, each
// to the file the door itself reaches by that name. Every other piece goes as written. With
// runBeside (one of ownPaths) the child runs in that file's folder: it gets that file by its
// bare name and every other resolved path whole, from the root.
std::vector<std::string> HostArguments(const DosPaths& paths, std::string_view tail,
                                       const std::vector<std::string>& ownPaths,
                                       const std::string& runBeside = {});
// The folder a child runs in: runBeside's folder on the host when it is one of ownPaths, the
// door's current folder otherwise.
std::string ChildFolder(const DosPaths& paths, const std::vector<std::string>& ownPaths,
                        const std::string& runBeside);

// Where a program name leads on the host: an absolute path, or a DOS error code.
struct ProgramLookup {
  std::string hostPath;
  int error = 0;
};

// A name with a directory (or a drive) is resolved by DosPaths; a bare name is looked up on
// searchPath as execvp does (empty entries are the current directory). A name ending in .EXE,
// .COM or .BAT that is not found is tried again without that extension, lower-cased, since
// SysOps bring their DOS configurations along. Blanks around the name are ignored, as DOS
// ignores them.
ProgramLookup FindProgram(const DosPaths& paths, std::string_view program,
                          std::string_view searchPath);

// A terminal of the door's own that a console child gets as its standard streams and its
// controlling terminal in place of the SysOp's; the wait for the child keeps it going.
class ChildTerminal {
 public:
  virtual ~ChildTerminal() = default;
  // Makes the terminal for one child: the path of the child's end, empty when none could be
  // made (the child then gets the door's own standard streams).
  virtual std::string Open() = 0;
  // Descriptors the wait watches for input while the child runs.
  virtual std::vector<int> WatchFds() const = 0;
  // Milliseconds until Pump has work of its own (a screen to draw), -1 for none.
  virtual int WakeInMs() = 0;
  // Moves whatever is ready: the child's output to the screen, the SysOp's keys to the child.
  virtual void Pump() = 0;
  // After the child has ended: what it printed last is taken in, and the terminal closed.
  virtual void Close() = 0;
  // The last line of more than blanks the child printed on it, empty for none.
  virtual std::string LastOutputLine() const = 0;
};

class HostSerialLine;

// searchPath: where a program named without a folder is looked for (the PATH setting).
// callerLineFd gives the host descriptor of the caller's line while it is open, -1 otherwise.
// relayedLine, when given, names the caller's line when a protocol program cannot have it as it
// is (a telnet line): the program then gets a line of its own, relayed while it runs. A console
// child gets terminal when one is given.
std::unique_ptr<DosExec> CreateHostDosExec(const DosPaths& paths, std::string searchPath,
                                           std::function<int()> callerLineFd,
                                           std::function<HostSerialLine*()> relayedLine = {},
                                           ChildTerminal* terminal = nullptr);

}  // namespace tovran
