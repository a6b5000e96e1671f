// What a console child program prints, put on the PC text screen the way the PC's console
// shows a child's output: at the cursor, over the whole screen (the door's window and its
// status bar rows alike), scrolling the screen at its bottom.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace tovran {

// Takes a child's terminal output: text in UTF-8 (or code page 437 bytes that are not UTF-8),
// CR, LF, BS, TAB, and the ANSI sequences a DOS console driver knew (colours, cursor moves,
// clearing the screen or a line). Other sequences are dropped, never shown as text.
class ChildScreenFeed {
 public:
  // The door's window and attribute are kept, to be put back by Finish.
  explicit ChildScreenFeed(CellScreen& screen);
  ChildScreenFeed(const ChildScreenFeed&) = delete;
  ChildScreenFeed& operator=(const ChildScreenFeed&) = delete;

  void Feed(std::string_view bytes);
  // The door's window and attribute back; the cursor stays where the child left it when that
  // is inside the window, else it goes to the window's last row.
  void Finish();

 private:
  void Text(std::uint8_t ch);
  void Sequence(char final);
  void Sgr();
  int Param(std::size_t i, int otherwise) const;

  CellScreen& screen_;
  int left_, top_, right_, bottom_;
  std::uint8_t doorAttribute_;
  enum class State { kText, kEscape, kCsi, kString, kStringEscape } state_ = State::kText;
  std::string params_;
  std::string utf8_;  // a UTF-8 sequence begun
  // The screen's state right after the child's last clear, when it cleared it.
  bool cleared_ = false;
  std::uint64_t clearedGeneration_ = 0;
  std::uint8_t clearedAttribute_ = 0;
  std::size_t utf8Need_ = 0;
};

}  // namespace tovran
