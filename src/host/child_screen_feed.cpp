// A child's terminal output on the PC text screen.
#include "host/child_screen_feed.h"

#include <algorithm>

#include "host/host_screen.h"
#include "util/utf8.h"

namespace tovran {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kDefaultAttribute = 7;
constexpr int kTabWidth = 8;

// ANSI colour numbers 0 to 7 (red is 1) as PC colour numbers (red is 4).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ChildScreenFeed::ChildScreenFeed(CellScreen& screen)
    : screen_(screen),
      left_(screen.WindowLeft()),
      top_(screen.WindowTop()),
      right_(screen.WindowRight()),
      bottom_(screen.WindowBottom()),
      doorAttribute_(screen.Attribute()) {
  // The child knows nothing of the door's window: it gets the whole screen, from where the
  // cursor stands.
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  screen_.SetWindow(1, 1, kScreenColumns, kScreenRows);
  screen_.GotoXY(column, row);
}

void ChildScreenFeed::Finish() {
  const int column = screen_.CursorColumn();
  const int row = screen_.CursorRow();
  screen_.SetWindow(left_, top_, right_, bottom_);
  const int x = std::clamp(column, left_, right_);
  const int y = row >= top_ && row <= bottom_ ? row : bottom_;
  screen_.GotoXY(x - left_ + 1, y - top_ + 1);
  screen_.SetAttribute(doorAttribute_);
}

int ChildScreenFeed::Param(std::size_t i, int otherwise) const {
  std::size_t start = 0;
  for (std::size_t k = 0; k < i; ++k) {
    start = params_.find(';', start);
    if (start == std::string::npos) return otherwise;
    ++start;
  }
  std::size_t end = params_.find(';', start);
  std::string_view field(params_.data() + start,
                         (end == std::string::npos ? params_.size() : end) - start);
  if (field.empty()) return otherwise;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return otherwise;
    value = std::min(value * 10 + (c - '0'), 9999);
  }
  return value;
}

void ChildScreenFeed::Sgr() {
  std::uint8_t attribute = screen_.Attribute();
  const std::size_t count =
      static_cast<std::size_t>(std::count(params_.begin(), params_.end(), ';')) + 1;
  for (std::size_t i = 0; i < count; ++i) {
    const int p = Param(i, 0);
    if (p == 0) {
      attribute = kDefaultAttribute;
    } else if (p == 1) {
      attribute |= 0x08;
    } else if (p == 22) {
      attribute &= static_cast<std::uint8_t>(~0x08);
    } else if (p == 5) {
      attribute |= 0x80;
    } else if (p == 25) {
      attribute &= 0x7F;
    } else if (p == 7) {
      attribute = static_cast<std::uint8_t>((attribute & 0x88) | ((attribute & 0x07) << 4) |
                                            ((attribute >> 4) & 0x07));
    } else if (p >= 30 && p <= 37) {
      attribute = static_cast<std::uint8_t>((attribute & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p == 39) {
      attribute = static_cast<std::uint8_t>((attribute & 0xF8) | 7);
    } else if (p >= 40 && p <= 47) {
      attribute = static_cast<std::uint8_t>((attribute & 0x8F) | (kAnsiToPc[p - 40] << 4));
    } else if (p == 49) {
      attribute &= 0x8F;
    } else if (p >= 90 && p <= 97) {
      attribute = static_cast<std::uint8_t>((attribute & 0xF0) | 0x08 | kAnsiToPc[p - 90]);
    }
  }
  screen_.SetAttribute(attribute);
}

void ChildScreenFeed::Sequence(char final) {
  const int column = screen_.CursorColumn();
  const int row = screen_.CursorRow();
  auto moveTo = [this](int x, int y) {
    screen_.GotoXY(std::clamp(x, 1, kScreenColumns), std::clamp(y, 1, kScreenRows));
  };
  // Private sequences ("ESC [ ? 25 l" and the like) mean nothing on the PC.
  if (!params_.empty() && (params_[0] < '0' || params_[0] > ';')) return;
  switch (final) {
    case 'm':
      Sgr();
      break;
    case 'A':
      moveTo(column, row - std::max(1, Param(0, 1)));
      break;
    case 'B':
      moveTo(column, row + std::max(1, Param(0, 1)));
      break;
    case 'C':
      moveTo(column + std::max(1, Param(0, 1)), row);
      break;
    case 'D':
      moveTo(column - std::max(1, Param(0, 1)), row);
      break;
    case 'G':
      moveTo(Param(0, 1), row);
      break;
    case 'H':
    case 'f':
      moveTo(Param(1, 1), Param(0, 1));
      break;
    case 'J': {
      const int mode = Param(0, 0);
      if (mode == 2 || mode == 3) {
        // A clear of a screen that nothing has changed since the last clear in the same
        // colours changes nothing: a flood of clears then costs what a flood of text does.
        if (!cleared_ || screen_.Generation() != clearedGeneration_ ||
            screen_.Attribute() != clearedAttribute_) {
          screen_.ClearWindow();
          cleared_ = true;
          clearedGeneration_ = screen_.Generation();
          clearedAttribute_ = screen_.Attribute();
        }
        moveTo(column, row);
        break;
      }
      // From the cursor to the end (0) or from the start to the cursor (1).
      for (int y = mode == 0 ? row : 1; y <= (mode == 0 ? kScreenRows : row); ++y) {
        int from = (mode == 0 && y == row) ? column : 1;
        int to = (mode == 1 && y == row) ? column : kScreenColumns;
        for (int x = from; x <= to; ++x) {
          moveTo(x, y);
          // The last cell of the screen would scroll it: it is set by a write at column 80
          // of row 25 only when the cursor can stay.
          if (x == kScreenColumns && y == kScreenRows) break;
          screen_.Write(" ");
        }
      }
      moveTo(column, row);
      break;
    }
    case 'K': {
      const int mode = Param(0, 0);
      const int from = mode == 0 ? column : 1;
      const int to = mode == 1 ? column : kScreenColumns;
      for (int x = from; x <= to; ++x) {
        if (x == kScreenColumns && row == kScreenRows) break;
        moveTo(x, row);
        screen_.Write(" ");
      }
      moveTo(column, row);
      break;
    }
    default:
      break;
  }
}

void ChildScreenFeed::Text(std::uint8_t ch) {
  if (ch == '\t') {
    const int column = screen_.CursorColumn();
    const int next = std::min(kScreenColumns, ((column - 1) / kTabWidth + 1) * kTabWidth + 1);
    if (next > column) screen_.Write(std::string(static_cast<std::size_t>(next - column), ' '));
    return;
  }
  const char c = static_cast<char>(ch);
  screen_.Write(std::string_view(&c, 1));
}

void ChildScreenFeed::Feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kEscape:
        if (b == '[') {
          state_ = State::kCsi;
          params_.clear();
        } else if (b == ']' || b == 'P' || b == '_' || b == '^') {
          state_ = State::kString;  // a title or device string: up to BEL or ESC backslash
        } else if (b == '(' || b == ')' || b == '#') {
          // A character set choice takes one more byte, which is dropped with it.
          state_ = State::kStringEscape;
        } else {
          state_ = State::kText;
        }
        continue;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          Sequence(static_cast<char>(b));
          state_ = State::kText;
        } else if (params_.size() < 32) {
          params_.push_back(c);
        }
        continue;
      case State::kString:
        if (b == 7) state_ = State::kText;
        if (b == kEsc) state_ = State::kStringEscape;
        continue;
      case State::kStringEscape:
        state_ = State::kText;
        continue;
      case State::kText:
        break;
    }
    if (utf8Need_ > 0) {
      if (IsUtf8Continuation(b)) {
        utf8_.push_back(c);
        if (--utf8Need_ == 0) {
          const std::int32_t cp = Utf8Decode(utf8_);
          const int pc = cp >= 0 ? Cp437FromUnicode(static_cast<char32_t>(cp)) : -1;
          Text(pc >= 0 ? static_cast<std::uint8_t>(pc) : static_cast<std::uint8_t>('?'));
        }
        continue;
      }
      // Not UTF-8 after all: the bytes held are code page 437 characters.
      for (char held : utf8_) Text(static_cast<std::uint8_t>(held));
      utf8_.clear();
      utf8Need_ = 0;
    }
    if (b == kEsc) {
      state_ = State::kEscape;
    } else if (const std::uint8_t length = Utf8Length(b)) {
      utf8_.assign(1, c);
      utf8Need_ = static_cast<std::size_t>(length - 1);
    } else {
      Text(b);
    }
  }
}

}  // namespace tovran
