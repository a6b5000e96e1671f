// The cell model of the PC text screen.
#include "platform/text_screen.h"

#include <algorithm>

namespace tovran {

CellScreen::CellScreen() = default;

void CellScreen::SetWindow(int left, int top, int right, int bottom) {
  // Like the PC's Window: an impossible window is refused and the old one kept.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorX_ = left_;
  cursorY_ = top_;
}

void CellScreen::GotoXY(int column, int row) {
  int x = left_ + column - 1;
  int y = top_ + row - 1;
  if (column < 1 || row < 1 || x > right_ || y > bottom_) return;
  cursorX_ = x;
  cursorY_ = y;
}

void CellScreen::ClearWindow() {
  // One blank row copied over each row of the window: a clear costs a few cells of text per
  // byte of the sequence that asked for it.
  std::array<ScreenCell, kScreenColumns> blank;
  blank.fill(ScreenCell{' ', attribute_});
  for (int y = top_; y <= bottom_; ++y)
    std::copy(blank.begin() + (left_ - 1), blank.begin() + right_,
              cells_[y - 1].begin() + (left_ - 1));
  cursorX_ = left_;
  cursorY_ = top_;
  ++generation_;
}

void CellScreen::Write(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    std::uint8_t b = *p;
    if (b == 8) {
      // A run of backspaces: a column left each, never past the window's left edge.
      const auto* q = p;
      while (q < end && *q == 8) ++q;
      cursorX_ = std::max(left_, cursorX_ - static_cast<int>(q - p));
      p = q;
      continue;
    }
    if (b == 7 || b == 10 || b == 13 || cursorX_ >= right_) {
      switch (b) {
        case 7:
          break;
        case 10:
          LineFeed();
          break;
        case 13:
          cursorX_ = left_;
          break;
        default:
          Put(b);  // at the right edge: the cursor wraps
      }
      ++p;
      continue;
    }
    // A run of glyphs short of the window's right edge, where nothing wraps.
    ScreenCell* row = cells_[cursorY_ - 1].data();
    const std::uint8_t attribute = attribute_;
    const int right = right_;
    int x = cursorX_;
    std::uint64_t drawn = 0;
    do {
      row[x - 1] = ScreenCell{b, attribute};
      ++x;
      ++drawn;
      ++p;
    } while (p < end && x < right && (b = *p) != 7 && b != 8 && b != 10 && b != 13);
    cursorX_ = x;
    generation_ += drawn;
  }
}

void CellScreen::Put(std::uint8_t ch) {
  cells_[cursorY_ - 1][cursorX_ - 1] = ScreenCell{ch, attribute_};
  ++generation_;
  if (cursorX_ < right_) {
    ++cursorX_;
  } else {
    cursorX_ = left_;
    LineFeed();
  }
}

void CellScreen::LineFeed() {
  if (cursorY_ < bottom_) {
    ++cursorY_;
  } else {
    ScrollUp();
  }
}

void CellScreen::ScrollUp() {
  for (int y = top_; y < bottom_; ++y) {
    std::copy(cells_[y].begin() + (left_ - 1), cells_[y].begin() + right_,
              cells_[y - 1].begin() + (left_ - 1));
  }
  for (int x = left_; x <= right_; ++x) cells_[bottom_ - 1][x - 1] = ScreenCell{' ', attribute_};
  ++generation_;
}

ScreenCell CellScreen::At(int column, int row) const {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return {};
  return cells_[row - 1][column - 1];
}

std::string CellScreen::RowText(int row) const {
  std::string out;
  for (int x = 1; x <= kScreenColumns; ++x) out.push_back(static_cast<char>(At(x, row).ch));
  return out;
}

}  // namespace tovran
