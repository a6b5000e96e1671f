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
    out_.clear();
    return;
  }
  if (out_.empty() || (!force && out_.size() < kFlushBytes)) return;
  error_ = files_.Write(handle_, out_.data(), out_.size());
  out_.clear();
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

void ReplacedFile::Abandon() {
  CloseQuietly(files_, handle_);
  if (!tempPath_.empty()) {
    IgnoreError(files_.Erase(tempPath_));  // a name left behind is never one in use
    tempPath_.clear();
  }
  out_.clear();
}

}  // namespace tovran
