// The call log kept in a file: the host's CallLog, appended to the file TOVRAN_LOG names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/call_log.h"

namespace tovran {

// The log in the file at path: each line the local date and time, "tovran[pid]" and the event.
// The file is opened for each line (appending, created when missing) and closed again, so
// nodes can share it and a log rotated away is started anew. onFirstFailure is told once why
// the log could not be written.
class FileCallLog : public CallLog {
 public:
  using FailureFn = std::function<void(const std::string& why)>;
  explicit FileCallLog(std::string path, FailureFn onFirstFailure = nullptr)
      : path_(std::move(path)), onFirstFailure_(std::move(onFirstFailure)) {}
  void Write(std::string_view event) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FailureFn onFirstFailure_;
  bool failed_ = false;
};

// "2026-12-24 10:14:41 tovran[1234] event\n"
std::string CallLogLine(int year, int month, int day, int hour, int minute, int second, long pid,
                        std::string_view event);

}  // namespace tovran
