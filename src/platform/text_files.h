// Text files over the DOS file services: lines read one by one, lines written with CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace tovran {

// Reads a text file line by line. A line ends at CR LF, LF or CR; a Ctrl-Z ends the file.
// Reading past the end gives empty lines. The file is read a block at a time, so memory
// stays bounded whatever its size or the length of its lines.
class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();
  DosError Open(Files& files, std::string_view dosPath);
  bool IsOpen() const { return open_; }
  // The next line, cut to capacity characters (the rest of the line is skipped).
  std::string ReadLine(std::size_t capacity = 255);
  bool AtEnd();
  // The first failure met after the file was opened (a read, which ends the file, or the
  // close at its end), or kDosOk.
  DosError LastError() const { return lastError_; }
  void Close();

 private:
  // More of the file into the block; false when nothing is left.
  bool Fill();
  Files* files_ = nullptr;
  FileHandle handle_ = kNoFile;
  bool open_ = false;
  bool ended_ = false;
  DosError lastError_ = kDosOk;
  std::string block_;
  std::size_t pos_ = 0;
};

// Writes a text file in large blocks; every failure is reported by the call that sees it
// (Write or Commit when a full block is written out, Flush, Close).
class TextWriter {
 public:
  // A listing of a large board goes out in writes of this size.
  static constexpr std::size_t kBlockSize = 128 * 1024;
  // What Room always has: more than the longest line the door writes.
  static constexpr std::size_t kRoom = 4096;

  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();
  DosError Create(Files& files, std::string_view dosPath);
  bool IsOpen() const { return handle_ != kNoFile; }
  DosError Write(std::string_view text);
  DosError WriteLine(std::string_view text) {
    DosError err = Write(text);
    return err != kDosOk ? err : Write("\r\n");
  }
  // Where the next kRoom bytes may be put straight into the buffer; only what Commit then
  // counts is written. Null when the file is not open.
  char* Room() { return handle_ == kNoFile ? nullptr : buffer_.get() + used_; }
  // Counts the next count bytes put at Room (at most kRoom) as written.
  DosError Commit(std::size_t count) {
    used_ += count;
    return used_ >= kBlockSize ? WriteBlock() : kDosOk;
  }
  DosError Flush();
  // Flushes and closes; the file is closed even when the flush fails.
  DosError Close();
  // Closes without flushing and without reporting anything.
  void Abandon();

 private:
  // Writes one whole block and keeps what lies beyond it.
  DosError WriteBlock();
  Files* files_ = nullptr;
  FileHandle handle_ = kNoFile;
  // kBlockSize + kRoom bytes, held for the whole file so that no write of a line allocates.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tovran
