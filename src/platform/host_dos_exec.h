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

// The pieces of a command tail between blanks; empty pieces are dropped.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// An argument that begins with a drive letter and ":" ("D:\TEMP", "c:").
bool HasDrivePrefix(std::string_view argument);

// The child's arguments: the tail's pieces, of which exactly the door's own paths (as they
// stand in the tail) and the arguments with a drive prefix are resolved to host paths, each
// to the file the door itself reaches by that name. Every other piece goes as written.
std::vector<std::string> HostArguments(const DosPaths& paths, std::string_view tail,
                                       const std::vector<std::string>& ownPaths);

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

// callerLineFd gives the host descriptor of the caller's line while it is open, -1 otherwise.
std::unique_ptr<DosExec> CreateHostDosExec(const DosPaths& paths,
                                           std::function<int()> callerLineFd);

}  // namespace tovran
