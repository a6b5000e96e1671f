// The text file reader and writer over the DOS file services.
#include "platform/text_files.h"

#include <algorithm>
#include <cstring>

namespace tovran {

namespace {
constexpr std::size_t kTextBlock = 4096;
}  // namespace

TextReader::~TextReader() {
  Close();
}

DosError TextReader::Open(Files& files, std::string_view dosPath) {
  Close();
  FileHandle handle = kNoFile;
  if (DosError err = files.Open(dosPath, OpenAccess::kRead, handle); err != kDosOk) return err;
  files_ = &files;
  handle_ = handle;
  // The first block is read at once, so a file that cannot be read fails here.
  Fill();
  if (lastError_ != kDosOk) {
    DosError err = lastError_;
    Close();
    return err;
  }
  open_ = true;
  return kDosOk;
}

bool TextReader::Fill() {
  if (pos_ < block_.size()) return true;
  block_.clear();
  pos_ = 0;
  if (ended_ || handle_ == kNoFile) return false;
  block_.resize(kTextBlock);
  std::size_t got = 0;
  DosError err = files_->Read(handle_, block_.data(), block_.size(), got);
  block_.resize(err == kDosOk ? got : 0);
  if (std::size_t eof = block_.find('\x1a'); eof != std::string::npos) {
    block_.resize(eof);
    ended_ = true;
  }
  if (err != kDosOk || got == 0) ended_ = true;
  // At the end the file is given back at once, and a failing close counts as the read's.
  if (ended_) err = FirstError(err, CloseChecked(*files_, handle_));
  if (lastError_ == kDosOk) lastError_ = err;
  return !block_.empty();
}

std::string TextReader::ReadLine(std::size_t capacity) {
  std::string line;
  while (Fill()) {
    char c = block_[pos_++];
    if (c == '\n') return line;
    if (c == '\r') {
      if (Fill() && block_[pos_] == '\n') ++pos_;
      return line;
    }
    if (line.size() < capacity) line.push_back(c);
  }
  return line;
}

bool TextReader::AtEnd() {
  return !Fill();
}

void TextReader::Close() {
  // A file closed before its end was only read from: nothing of it can be lost.
  if (files_) CloseQuietly(*files_, handle_);
  handle_ = kNoFile;
  open_ = false;
  ended_ = false;
  lastError_ = kDosOk;
  block_.clear();
  pos_ = 0;
}

TextWriter::~TextWriter() {
  Abandon();
}

DosError TextWriter::Create(Files& files, std::string_view dosPath) {
  Abandon();
  files_ = &files;
  used_ = 0;
  if (!buffer_) buffer_.reset(new char[kBlockSize + kRoom]);
  return files.Create(dosPath, handle_);
}

DosError TextWriter::Write(std::string_view text) {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  while (!text.empty()) {
    std::size_t take = std::min(text.size(), kBlockSize + kRoom - used_);
    std::memcpy(buffer_.get() + used_, text.data(), take);
    text.remove_prefix(take);
    if (DosError err = Commit(take); err != kDosOk) return err;
  }
  return kDosOk;
}

DosError TextWriter::WriteBlock() {
  DosError err = files_->Write(handle_, buffer_.get(), kBlockSize);
  used_ -= kBlockSize;
  std::memmove(buffer_.get(), buffer_.get() + kBlockSize, used_);
  return err;
}

DosError TextWriter::Flush() {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  if (used_ == 0) return kDosOk;
  DosError err = files_->Write(handle_, buffer_.get(), used_);
  used_ = 0;
  return err;
}

DosError TextWriter::Close() {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  DosError err = Flush();
  return FirstError(err, CloseChecked(*files_, handle_));
}

void TextWriter::Abandon() {
  // Abandoning is for a file that is being given up (and usually erased next).
  if (files_) CloseQuietly(*files_, handle_);
  handle_ = kNoFile;
  used_ = 0;
}

}  // namespace tovran
