// The host's idle wait: poll(2) on the keyboard and every watched descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/fd_watch.h"
#include "platform/services.h"

namespace tovran {

class HostKeyboard;
class HostScreen;

class HostIdleWait : public IdleWait, public FdWatch {
 public:
  // Either may be null. The keyboard's descriptor is watched while it has one; the screen
  // gets its due repaints while the door waits.
  HostIdleWait(HostKeyboard* keyboard = nullptr, HostScreen* screen = nullptr)
      : keyboard_(keyboard), screen_(screen) {}
  void Attach(HostKeyboard* keyboard, HostScreen* screen) {
    keyboard_ = keyboard;
    screen_ = screen;
  }

  // Returns as soon as the keyboard or a watched descriptor has input, or after at most
  // maxMilliseconds. A descriptor whose far side has hung up does not cut the wait short.
  void Wait(int maxMilliseconds) override;
  void Watch(int fd) override;
  void Unwatch(int fd) override;
  void WatchAlarm(int fd) override { alarmFd_ = fd; }
  void WakeAt(std::int64_t steadyNanos) override { wakeAt_ = steadyNanos; }
  void RunAroundWaits(std::function<void()> task) override {
    aroundWaits_.push_back(std::move(task));
  }

 private:
  HostKeyboard* keyboard_;
  HostScreen* screen_;
  std::vector<int> watched_;
  int alarmFd_ = -1;
  std::int64_t wakeAt_ = -1;
  std::vector<std::function<void()>> aroundWaits_;
};

}  // namespace tovran
