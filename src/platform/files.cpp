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

namespace {
constexpr std::size_t kTextBlock = 4096;
}  // namespace

TextReader::~TextReader() { Close(); }

int TextReader::Open(Files& files, std::string_view dosPath) {
  Close();
  FileHandle handle = kNoFile;
  if (int err = files.Open(dosPath, OpenAccess::kRead, handle)) return err;
  files_ = &files;
  handle_ = handle;
  // The first block is read at once, so a file that cannot be read fails here.
  Fill();
  if (lastError_ != kDosOk) {
    int err = lastError_;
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
  int err = files_->Read(handle_, block_.data(), block_.size(), got);
  block_.resize(err == kDosOk ? got : 0);
  if (err != kDosOk) lastError_ = err;
  if (std::size_t eof = block_.find('\x1a'); eof != std::string::npos) {
    block_.resize(eof);
    ended_ = true;
  }
  if (err != kDosOk || got == 0) ended_ = true;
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

bool TextReader::AtEnd() { return !Fill(); }

void TextReader::Close() {
  if (handle_ != kNoFile && files_) files_->Close(handle_);
  handle_ = kNoFile;
  open_ = false;
  ended_ = false;
  lastError_ = kDosOk;
  block_.clear();
  pos_ = 0;
}

TextWriter::~TextWriter() { Abandon(); }

int TextWriter::Create(Files& files, std::string_view dosPath) {
  Abandon();
  files_ = &files;
  buffer_.clear();
  return files.Create(dosPath, handle_);
}

int TextWriter::Write(std::string_view text) {
  if (handle_ == kNoFile) return kDosFileNotOpen;
  buffer_.append(text);
  return buffer_.size() >= 4096 ? Flush() : kDosOk;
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
