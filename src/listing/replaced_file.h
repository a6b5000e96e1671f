// A file written whole or not at all: written under a new name beside its own and put in its
// place when complete, so a reader (a web server) never finds a part of it.
#pragma once

#include <string>
#include <string_view>

#include "listing/web_out.h"
#include "platform/files.h"

namespace tovran {

class ReplacedFile {
 public:
  ReplacedFile(Files& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~ReplacedFile() { Abandon(); }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Creates the new file beside path, under a name of its own that nothing holds (never
  // through a link). The first failure is kept: every later call does nothing.
  DosError Open();
  // The bytes waiting to be written: put them there, then Flush when they have grown.
  WebOut& Out() { return out_; }
  // Writes what waits once it is at least kFlushBytes, or all of it when forced.
  void Flush(bool force = false);
  // Writes what waits, all of it; the first failure so far.
  DosError Complete() {
    Flush(true);
    return error_;
  }
  // Writes the rest and puts the file in path's place. On any failure, now or before, the
  // new file is erased and the file at path is as it was. Answers the first failure.
  DosError Commit();
  // Erases the new file, leaving path as it was.
  void Abandon();
  // Keeps error as the first failure (one met outside, in a part spooled for it, say).
  void Fail(DosError error) {
    if (error_ == kDosOk) error_ = error;
  }
  // Used as a spool, never put in place: what it holds, written or waiting, goes onto the end
  // of to's bytes (to flushed as they grow), and this file is erased. Answers the first
  // failure of either.
  DosError MoveInto(ReplacedFile& to);
  DosError Error() const { return error_; }
  // The name the file is written under until Commit.
  const std::string& TempPath() const { return tempPath_; }

  // Large writes: the page and the document are several times the text listing's bytes, and
  // the kernel takes them in fewer, bigger pieces more cheaply.
  static constexpr std::size_t kFlushBytes = 1024 * 1024;
  // Room for what waits between flushes: kFlushBytes and the last piece that passed it.
  static constexpr std::size_t kWaitingRoom = kFlushBytes + kFlushBytes / 8;

 private:
  Files& files_;
  std::string path_;
  std::string tempPath_;
  WebOut out_;
  FileHandle handle_ = kNoFile;
  DosError error_ = kDosOk;
};

}  // namespace tovran
