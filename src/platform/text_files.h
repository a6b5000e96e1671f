// Text files over the DOS file services: lines read one by one, lines written with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tovran {

// Reads a text file line by line. A line ends at CR LF, LF or CR; a Ctrl-Z ends the file.
// Reading past the end gives empty lines. The file is read whole when opened.
class TextReader {
 public:
  DosError Open(Files& files, std::string_view dosPath);
  bool IsOpen() const { return open_; }
  // The next line, cut to capacity characters (the rest of the line is skipped).
  std::string ReadLine(std::size_t capacity = 255);
  bool AtEnd() const { return pos_ >= data_.size(); }
  void Close();

 private:
  bool open_ = false;
  std::string data_;
  std::size_t pos_ = 0;
};

// Writes a text file through a small buffer; every failure is reported by the call that
// sees it (Write when the buffer is flushed, Flush, Close).
class TextWriter {
 public:
  ~TextWriter();
  DosError Create(Files& files, std::string_view dosPath);
  bool IsOpen() const { return handle_ != kNoFile; }
  DosError Write(std::string_view text);
  DosError WriteLine(std::string_view text) {
    DosError err = Write(text);
    return err != kDosOk ? err : Write("\r\n");
  }
  DosError Flush();
  // Flushes and closes; the file is closed even when the flush fails.
  DosError Close();
  // Closes without flushing and without reporting anything.
  void Abandon();

 private:
  Files* files_ = nullptr;
  FileHandle handle_ = kNoFile;
  std::string buffer_;
};

}  // namespace tovran
