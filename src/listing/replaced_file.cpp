// Files written beside their place and put there whole.
#include "listing/replaced_file.h"

namespace tovran {
namespace {

// Names tried for the new file: a crash may have left one behind, and another run may be
// writing one; both stay untouched.
constexpr int kTempNames = 10;

std::string TempName(const std::string& path, int n) {
  std::string name = path + ".tmp";
  if (n > 0) name += std::to_string(n);
  return name;
}

}  // namespace

DosError ReplacedFile::Open() {
  if (error_ != kDosOk || handle_ != kNoFile) return error_;
  for (int n = 0; n < kTempNames; ++n) {
    std::string name = TempName(path_, n);
    DosError err = files_.CreateNew(name, handle_);
    if (err == kDosOk) {
      tempPath_ = std::move(name);
      return kDosOk;
    }
    if (err != kDosFileExists) return error_ = err;
  }
  return error_ = kDosAccessDenied;
}

void ReplacedFile::Flush(bool force) {
  if (error_ != kDosOk || handle_ == kNoFile) {
    out_.Clear();
    return;
  }
  if (out_.Empty() || (!force && out_.Size() < kFlushBytes)) return;
  error_ = files_.Write(handle_, out_.Data(), out_.Size());
  out_.Clear();
}

DosError ReplacedFile::Commit() {
  if (error_ == kDosOk && handle_ == kNoFile) error_ = kDosFileNotOpen;
  Flush(true);
  if (error_ == kDosOk) {
    error_ = files_.Replace(handle_, path_);
    handle_ = kNoFile;
    if (error_ == kDosOk) {
      tempPath_.clear();
      return kDosOk;
    }
  }
  Abandon();
  return error_;
}

DosError ReplacedFile::MoveInto(ReplacedFile& to) {
  if (error_ == kDosOk && handle_ != kNoFile) {
    Flush(true);
    if (error_ == kDosOk) error_ = files_.Seek(handle_, 0);
    for (std::size_t got = 1; error_ == kDosOk && got > 0 && to.error_ == kDosOk;) {
      constexpr std::size_t kChunk = 16 * 1024;
      char* room = to.out_.Room(kChunk);
      error_ = files_.Read(handle_, room, kChunk, got);
      if (error_ == kDosOk) to.out_.Advance(room + got);
      to.Flush();
    }
  } else if (error_ == kDosOk) {
    to.out_.Put(out_.View());
    to.Flush();
  }
  to.Fail(error_);
  const DosError result = FirstError(error_, to.error_);
  Abandon();
  return result;
}

void ReplacedFile::Abandon() {
  CloseQuietly(files_, handle_);
  if (!tempPath_.empty()) {
    IgnoreError(files_.Erase(tempPath_));  // a name left behind is never one in use
    tempPath_.clear();
  }
  out_.Clear();
}

}  // namespace tovran
