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

// An argument that names a DOS path: a drive prefix ("D:") or a "\" anywhere in it.
bool LooksLikeDosPath(std::string_view argument);

// The child's arguments: the tail's pieces, each DOS path among them resolved to a host path.
std::vector<std::string> HostArguments(const DosPaths& paths, std::string_view tail);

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

class HostSerialLine;

// callerLineFd gives the host descriptor of the caller's line while it is open, -1 otherwise.
// relayedLine, when given, names the caller's line when a protocol program cannot have it as it
// is (a telnet line): the program then gets a line of its own, relayed while it runs.
std::unique_ptr<DosExec> CreateHostDosExec(const DosPaths& paths, std::function<int()> callerLineFd,
                                           std::function<HostSerialLine*()> relayedLine = {});

}  // namespace tovran
