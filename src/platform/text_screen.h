// The PC text screen: 80 x 25 cells, a window, a cursor and the current text attribute.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovran {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct ScreenCell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const ScreenCell&) const = default;
};

// Coordinates are 1-based. GotoXY and WhereX/WhereY are relative to the window, as on the PC.
// Nothing here can fail: a window or a cursor position that does not fit is refused and the
// old one kept.
class TextScreen {
 public:
  virtual ~TextScreen() = default;
  virtual void SetWindow(int left, int top, int right, int bottom) = 0;
  virtual void GotoXY(int column, int row) = 0;
  virtual int WhereX() const = 0;
  virtual int WhereY() const = 0;
  virtual void SetAttribute(std::uint8_t attribute) = 0;
  virtual std::uint8_t Attribute() const = 0;
  // Clears the window in the current attribute and puts the cursor at its top left.
  virtual void ClearWindow() = 0;
  // Writes bytes at the cursor: BS one column left without erasing, CR to column 1, LF to the
  // next line (scrolling the window at its bottom), BEL ignored, every other byte a glyph.
  virtual void Write(std::string_view bytes) = 0;
  // Ends the line: CR then LF.
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    Write("\r\n");
  }
  // The cell at an absolute screen position; a blank cell for one off the screen.
  virtual ScreenCell At(int column, int row) const = 0;
  // Lets a renderer show what changed; called by the door at natural pauses.
  virtual void Present() = 0;
};

// The cell model of the screen; the host renderer and the tests' fake build on it.
class CellScreen : public TextScreen {
 public:
  CellScreen();
  void SetWindow(int left, int top, int right, int bottom) override;
  void GotoXY(int column, int row) override;
  int WhereX() const override { return cursorX_ - left_ + 1; }
  int WhereY() const override { return cursorY_ - top_ + 1; }
  void SetAttribute(std::uint8_t attribute) override { attribute_ = attribute; }
  std::uint8_t Attribute() const override { return attribute_; }
  void ClearWindow() override;
  void Write(std::string_view bytes) override;
  ScreenCell At(int column, int row) const override;
  // The cells are all there is to show; a renderer built on them shows them here.
  void Present() override {}

  // Absolute cursor position and window, for renderers and tests.
  int CursorColumn() const { return cursorX_; }
  int CursorRow() const { return cursorY_; }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }
  // The characters of one row, columns 1 to 80, as stored (code page 437).
  std::string RowText(int row) const;
  // Bumped on every change of a cell, so a renderer knows whether to repaint.
  std::uint64_t Generation() const { return generation_; }

 protected:
  void Put(std::uint8_t ch);
  void LineFeed();
  void ScrollUp();

  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> cells_{};
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int cursorX_ = 1, cursorY_ = 1;
  std::uint8_t attribute_ = 7;
  std::uint64_t generation_ = 0;
};

}  // namespace tovran
