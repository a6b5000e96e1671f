// Helpers over the DOS file services, and the text file reader and writer.
#include "platform/files.h"

#include "platform/text_files.h"

namespace tovran {

int ReadRecord(Files& files, FileHandle handle, std::int64_t index, std::size_t recordSize,
               void* buffer) {
  if (int err = files.Seek(handle, index * static_cast<std::int64_t>(recordSize))) return err;
  std::size_t got = 0;
  if (int err = files.Read(handle, buffer, recordSize, got)) return err;
  return got == recordSize ? kDosOk : kDosReadPastEnd;
}

void CloseQuietly(Files& files, FileHandle& handle) {
  if (handle != kNoFile) files.Close(handle);
  handle = kNoFile;
}

int TextReader::Open(Files& files, std::string_view dosPath) {
  Close();
  FileHandle handle = kNoFile;
  if (int err = files.Open(dosPath, OpenAccess::kRead, handle)) return err;
  char chunk[4096];
  for (;;) {
    std::size_t got = 0;
    if (int err = files.Read(handle, chunk, sizeof chunk, got)) {
      files.Close(handle);
      data_.clear();
      return err;
    }
    if (got == 0) break;
    data_.append(chunk, got);
  }
  if (int err = files.Close(handle)) {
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

int TextWriter::Create(Files& files, std::string_view dosPath) {
  Abandon();
  files_ = &files;
  buffer_.clear();
  // Held for the whole file, so no write of a line allocates.
  buffer_.reserve(kBlockSize + 256);
  return files.Create(dosPath, handle_);
}

int TextWriter::Write(std::string_view text) {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  buffer_.append(text);
  return buffer_.size() >= kBlockSize ? Flush() : kDosOk;
}

int TextWriter::Flush() {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  if (buffer_.empty()) return kDosOk;
  int err = files_->Write(handle_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return err;
}

int TextWriter::Close() {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  int err = Flush();
  int closeErr = files_->Close(handle_);
  handle_ = kNoFile;
  return err ? err : closeErr;
}

void TextWriter::Abandon() {
  if (handle_ != kNoFile && files_) files_->Close(handle_);
  handle_ = kNoFile;
  buffer_.clear();
}

}  // namespace tovran
