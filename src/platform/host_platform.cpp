// The host platform assembled from its services.
#include "platform/host_platform.h"

#include <poll.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/host_files.h"
#include "platform/host_line.h"

namespace tovran {
namespace {

class SystemClock : public Clock {
 public:
  CalendarDate Date() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
  TimeOfDay Time() override {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>((ms % 1000) / 10)};
  }
  void Pause(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

class NoKeyboard : public Keyboard {
 public:
  bool KeyPressed() override { return false; }
  std::uint8_t ReadKey() override { return 0; }
};

class SleepIdle : public IdleWait, public FdWatch {
 public:
  void Wait(int maxMilliseconds) override { ::poll(nullptr, 0, maxMilliseconds); }
  void Watch(int) override {}
  void Unwatch(int) override {}
};

class BasicHostPlatform : public HostPlatform {
 public:
  BasicHostPlatform() : files_(paths_), line_(CreateHostLine(idle_)) {
    paths_.MapDrivesFromEnvironment();
    services_.files = &files_;
    services_.paths = &paths_;
    services_.screen = &screen_;
    services_.keyboard = &keyboard_;
    services_.clock = &clock_;
    services_.fossil = line_.fossil.get();
    services_.bus = line_.bus.get();
    services_.process = line_.process.get();
    services_.idle = &idle_;
    services_.headless = true;
  }
  Platform& Services() override { return services_; }
  void Restore() override {}

 private:
  HostDosPaths paths_;
  HostFiles files_;
  CellScreen screen_;
  NoKeyboard keyboard_;
  SystemClock clock_;
  SleepIdle idle_;
  HostLine line_;
  Platform services_;
};

}  // namespace

std::unique_ptr<HostPlatform> CreateHostPlatform() { return std::make_unique<BasicHostPlatform>(); }

}  // namespace tovran
