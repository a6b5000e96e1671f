// The console children's terminal: a pseudo-terminal of 80 x 25 whose output the door puts on
// its own text screen, and to which the SysOp's keys go while the child runs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/child_screen_feed.h"
#include "host/host_dos_exec.h"
#include "host/host_screen.h"
#include "host/last_line.h"

namespace tovran {

class PtyChildTerminal : public ChildTerminal {
 public:
  // keyboardFd is the SysOp's keyboard (-1 for none: a headless door).
  PtyChildTerminal(HostScreen& screen, int keyboardFd);
  ~PtyChildTerminal() override;
  PtyChildTerminal(const PtyChildTerminal&) = delete;
  PtyChildTerminal& operator=(const PtyChildTerminal&) = delete;

  std::string Open() override;
  std::vector<int> WatchFds() const override;
  int WakeInMs() override;
  void Pump() override;
  void Close() override;
  std::string LastOutputLine() const override { return lastLine_.Text(); }

 private:
  // Reads what the child printed, up to maxBytes or for about maxMs; false once its end is
  // closed.
  bool TakeOutput(std::size_t maxBytes, int maxMs);
  void PassKeys();

  HostScreen& screen_;
  int keyboardFd_;
  int master_ = -1;
  std::unique_ptr<ChildScreenFeed> feed_;
  LastLine lastLine_;
};

}  // namespace tovran
