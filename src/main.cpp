// tovran: builds the host platform, runs the door and returns its exit code.
#include <string>
#include <vector>

#include "door/run_program.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
  auto host = tovran::CreateHostPlatform();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int exitCode = 0;
  {
    tovran::Door door(host->Services(), std::move(args));
    door.exits.Register([&host] { host->Restore(); });
    exitCode = tovran::RunProgram(door);
  }
  host->Restore();
  return exitCode;
}
