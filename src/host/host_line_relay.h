// A protocol program on a telnet line, a pseudo-terminal or a pipe pair: the program gets one
// end of a socket pair as its line, and the door moves the bytes between the other end and the
// caller's line, through the line's telnet layer, until the program ends. sz and rz then work
// unchanged.
#pragma once

#include <sys/types.h>

#include <functional>

namespace tovran {

class HostSerialLine;

class ChildLineRelay {
 public:
  ChildLineRelay() = default;
  ~ChildLineRelay();
  ChildLineRelay(const ChildLineRelay&) = delete;
  ChildLineRelay& operator=(const ChildLineRelay&) = delete;

  // Makes the socket pair; false when the system has none to give.
  bool Open();
  // The end the program gets as its standard input and output.
  int ChildFd() const { return childFd_; }
  // Once the program has been started: the door keeps only its own end.
  void Started();

  // Relays until the program has ended and what it sent last has gone to the caller; returns
  // its wait status. When the caller hangs up, the program's line is closed and the program
  // gets SIGHUP, as on a modem line, and SIGKILL if it outlasts hangupGraceMs; a request to
  // stop the door (SIGTERM) does the same with SIGTERM. Waits in poll: an idle transfer costs
  // no CPU. sideFd (-1: none) is a stream of the program's own that must not fill while it
  // runs (its error stream's pipe): whenever it is readable, onSide is called to empty it.
  int RunUntilExit(HostSerialLine& line, pid_t pid, int sideFd = -1,
                   const std::function<void()>& onSide = nullptr);

  int hangupGraceMs = 5'000;
  // How long the program's last output may take to reach a caller who reads nothing.
  int drainStallMs = 10'000;

 private:
  int HangUp(pid_t pid, int pidFd, int signalNumber);

  int doorFd_ = -1;
  int childFd_ = -1;
};

}  // namespace tovran
