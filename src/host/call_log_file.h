// The call log kept in a file: the host's CallLog, appended to the file its setting names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/call_log.h"

namespace tovran {

// The log in the file at path: each line the local date and time, "tovran[pid]" and the event.
// The file is opened for each line (appending, created when missing) and closed again, so
// nodes can share it and a log rotated away is started anew. Only a regular file reached
// without a symbolic link at the path is written; the first line that cannot be written turns
// the log off for the rest of the run, and onFailure is told why (the system's reason, or
// what the path is instead of a file).
class FileCallLog : public CallLog {
 public:
  using FailureFn = std::function<void(const std::string& why)>;
  explicit FileCallLog(std::string path, FailureFn onFailure = nullptr)
      : path_(std::move(path)), onFailure_(std::move(onFailure)) {}
  void Write(std::string_view event) override;
  const std::string& path() const { return path_; }
  bool off() const { return off_; }

 private:
  std::string path_;
  FailureFn onFailure_;
  bool off_ = false;
};

// Opens the log at path for one line: the descriptor in *fd, or -1 and why not (a link at the
// path, a FIFO, a device, a folder, or the system's reason).
std::string OpenCallLog(const std::string& path, int* fd);

// "2026-12-24 10:14:41 tovran[1234] event\n"
std::string CallLogLine(int year, int month, int day, int hour, int minute, int second, long pid,
                        std::string_view event);

}  // namespace tovran
