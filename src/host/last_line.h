// The last line a child program printed, kept for the SysOp's log when the child fails: its
// output taken as text, terminal sequences left out.
#pragma once

#include <string>
#include <string_view>

namespace tovran {

class LastLine {
 public:
  void Feed(std::string_view bytes) {
    for (char c : bytes) Take(static_cast<unsigned char>(c));
  }
  // The last line that held more than blanks, the one still being written included.
  std::string Text() const { return Blank(current_) ? last_ : current_; }
  void Clear() { *this = LastLine(); }

 private:
  static constexpr std::size_t kMaxLine = 200;

  static bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
  }
  void Take(unsigned char c) {
    if (state_ == State::kEscape) {
      state_ = c == '[' ? State::kCsi : State::kText;
      return;
    }
    if (state_ == State::kCsi) {
      if (c >= 0x40 && c <= 0x7E) state_ = State::kText;
      return;
    }
    if (c == 0x1B) {
      state_ = State::kEscape;
    } else if (c == '\n' || c == '\r') {
      if (!Blank(current_)) last_ = current_;
      current_.clear();
    } else if (c == '\b') {
      if (!current_.empty()) current_.pop_back();
    } else if ((c >= 0x20 || c == '\t') && c != 0x7F && current_.size() < kMaxLine) {
      current_.push_back(static_cast<char>(c));
    }
  }

  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string current_;
  std::string last_;
};

}  // namespace tovran
