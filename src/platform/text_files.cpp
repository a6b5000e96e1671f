// The text file reader and writer over the DOS file services.
#include "platform/text_files.h"

namespace tovran {

DosError TextReader::Open(Files& files, std::string_view dosPath) {
  Close();
  FileHandle handle = kNoFile;
  if (DosError err = files.Open(dosPath, OpenAccess::kRead, handle); err != kDosOk) return err;
  char chunk[4096];
  for (;;) {
    std::size_t got = 0;
    if (DosError err = files.Read(handle, chunk, sizeof chunk, got); err != kDosOk) {
      // The read's error is the one reported; the file is only given back.
      CloseQuietly(files, handle);
      data_.clear();
      return err;
    }
    if (got == 0) break;
    data_.append(chunk, got);
  }
  if (DosError err = CloseChecked(files, handle); err != kDosOk) {
    data_.clear();
    return err;
  }
  if (std::size_t eof = data_.find('\x1a'); eof != std::string::npos) data_.resize(eof);
  open_ = true;
  pos_ = 0;
  return kDosOk;
}

std::string TextReader::ReadLine(std::size_t capacity) {
  std::string line;
  while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') {
    if (line.size() < capacity) line.push_back(data_[pos_]);
    ++pos_;
  }
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  return line;
}

void TextReader::Close() {
  open_ = false;
  data_.clear();
  pos_ = 0;
}

TextWriter::~TextWriter() { Abandon(); }

DosError TextWriter::Create(Files& files, std::string_view dosPath) {
  Abandon();
  files_ = &files;
  buffer_.clear();
  return files.Create(dosPath, handle_);
}

DosError TextWriter::Write(std::string_view text) {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  buffer_.append(text);
  return buffer_.size() >= 4096 ? Flush() : kDosOk;
}

DosError TextWriter::Flush() {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  if (buffer_.empty()) return kDosOk;
  DosError err = files_->Write(handle_, buffer_.data(), buffer_.size());
  buffer_.clear();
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
  buffer_.clear();
}

}  // namespace tovran
