// The local screen drawn on the SysOp's terminal.
#include "host/host_screen.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace tovran {
namespace {

// The PC numbers its colours blue, green, red from bit 0; ANSI numbers them red, green, blue.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

void AppendNumber(std::string& out, int n) {
  if (n >= 10) out.push_back(static_cast<char>('0' + n / 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

}  // namespace

char Cp437ToAscii(std::uint8_t ch) {
  if (ch == 0) return ' ';
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  // 80h to AFh: accented letters, currency, punctuation.
  static constexpr char kLatin[] =
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?++?"
      "?!<>";
  if (ch >= 0x80 && ch <= 0xAF) return kLatin[ch - 0x80];
  if (ch >= 0xB0 && ch <= 0xB2) return '#';  // shades
  if (ch >= 0xDB && ch <= 0xDF) return '#';  // blocks
  if (ch >= 0xB3 && ch <= 0xDA) {
    switch (ch) {
      case 0xB3:
      case 0xBA:
        return '|';
      case 0xC4:
      case 0xCD:
        return '-';
      default:
        return '+';
    }
  }
  switch (ch) {
    case 0x10:
      return '>';
    case 0x11:
      return '<';
    case 0x18:
    case 0x1E:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    case 0x1A:
      return '>';
    case 0x1B:
      return '<';
    case 0xF8:
      return 'o';
    case 0xFA:
    case 0xF9:
      return '.';
    default:
      return '?';
  }
}

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* chosen = "";
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  std::string name;
  for (const char* c = chosen; *c; ++c) {
    char ch = *c;
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != '-' && ch != '_') name.push_back(ch);
  }
  return name.find("utf8") != std::string::npos;
}

std::string ConsoleSizeWarning(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return "";
  if (columns >= kScreenColumns && rows >= kScreenRows) return "";
  return "the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
         "; the local console needs " + std::to_string(kScreenColumns) + " x " +
         std::to_string(kScreenRows) + " and is cut at the terminal's edges";
}

std::string AttributeSgr(std::uint8_t attribute) {
  std::string sgr = "\x1b[0;";
  if (attribute & 0x08) sgr += "1;";
  sgr.push_back('3');
  sgr.push_back(kAnsiDigit[attribute & 0x07]);
  sgr += ";4";
  sgr.push_back(kAnsiDigit[(attribute >> 4) & 0x07]);
  sgr.push_back('m');
  return sgr;
}

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
  out += "\x1b[";
  AppendNumber(out, row);
  out.push_back(';');
  AppendNumber(out, column);
  out.push_back('H');
  termX_ = column;
  termY_ = row;
}

void ScreenRenderer::PaintCell(int column, int row, ScreenCell cell, std::string& out) {
  if (termX_ != column || termY_ != row) MoveTo(column, row, out);
  if (termAttribute_ != cell.attribute) {
    out += AttributeSgr(cell.attribute);
    termAttribute_ = cell.attribute;
  }
  if (ascii_)
    out.push_back(Cp437ToAscii(cell.ch));
  else
    out += Cp437ToUtf8(cell.ch);
  shown_[row - 1][column - 1] = cell;
  // After the last column terminals differ on where the cursor stands, so it is placed anew.
  termX_ = column < columns_ ? column + 1 : 0;
}

void ScreenRenderer::SetSize(int columns, int rows) {
  columns_ = columns > 0 ? std::min(columns, kScreenColumns) : kScreenColumns;
  rows_ = rows > 0 ? std::min(rows, kScreenRows) : kScreenRows;
}

void ScreenRenderer::Render(const CellScreen& screen, std::string& out) {
  bool drew = false;
  if (!known_) {
    out += kHideCursor;
    out += "\x1b[0m\x1b[H\x1b[2J";
    termX_ = termY_ = 1;
    termAttribute_ = -1;
    for (int y = 1; y <= rows_; ++y) {
      for (int x = 1; x <= columns_; ++x) PaintCell(x, y, screen.At(x, y), out);
    }
    known_ = true;
    drew = true;
  } else if (screen.Generation() != shownGeneration_) {
    for (int y = 1; y <= rows_; ++y) {
      for (int x = 1; x <= columns_; ++x) {
        ScreenCell cell = screen.At(x, y);
        if (cell == shown_[y - 1][x - 1]) continue;
        if (!drew) out += kHideCursor;
        drew = true;
        PaintCell(x, y, cell, out);
      }
    }
  }
  shownGeneration_ = screen.Generation();
  // A cursor beyond a small terminal's edge stands at the edge, as the terminal would put it.
  int cx = std::min(screen.CursorColumn(), columns_);
  int cy = std::min(screen.CursorRow(), rows_);
  if (termX_ != cx || termY_ != cy) MoveTo(cx, cy, out);
  if (drew) out += kShowCursor;
}

void ScreenRenderer::Finish(const CellScreen& screen, std::string& out) {
  Render(screen, out);
  out += "\x1b[0m";
  out += kShowCursor;
  termAttribute_ = -1;
}

HostScreen::HostScreen(int fd, NowFn now)
    : fd_(fd), now_(std::move(now)), lastPaintMs_(LLONG_MIN / 2) {}

void HostScreen::Write(std::string_view bytes) {
  CellScreen::Write(bytes);
  if (fd_ >= 0 && now_() - lastPaintMs_ >= kRefreshMs) Present();
}

void HostScreen::ClearWindow() {
  CellScreen::ClearWindow();
  if (fd_ >= 0 && now_() - lastPaintMs_ >= kRefreshMs) Present();
}

bool HostScreen::Pending() const {
  return redrawAll_ || generation_ != paintedGeneration_ || cursorX_ != paintedCursorX_ ||
         cursorY_ != paintedCursorY_;
}

void HostScreen::TakeResize() {
  if (fd_ < 0 || !resized_ || !resized_()) return;
  if (onResize_) afterRedraw_ = onResize_();
  // A terminal resized keeps whatever it kept of the old picture, cut or moved: the whole
  // screen is drawn again on a cleared terminal.
  renderer_.Invalidate();
  redrawAll_ = true;
}

void HostScreen::Present() {
  TakeResize();
  if (fd_ >= 0 && Pending()) Paint();
}

void HostScreen::RefreshIfDue() {
  TakeResize();
  if (fd_ >= 0 && Pending() && (redrawAll_ || now_() - lastPaintMs_ >= kRefreshMs)) Paint();
}

int HostScreen::MsUntilRefresh() {
  TakeResize();
  if (redrawAll_ && fd_ >= 0) return 0;
  if (fd_ < 0 || !Pending()) return -1;
  std::int64_t left = lastPaintMs_ + kRefreshMs - now_();
  return left > 0 ? static_cast<int>(left) : 0;
}

void HostScreen::Paint() {
  redrawAll_ = false;
  out_.clear();
  renderer_.Render(*this, out_);
  paintedGeneration_ = generation_;
  paintedCursorX_ = cursorX_;
  paintedCursorY_ = cursorY_;
  out_ += afterRedraw_;
  afterRedraw_.clear();
  if (out_.empty()) return;
  Send(out_);
  lastPaintMs_ = now_();
}

void HostScreen::Finish() {
  if (fd_ < 0) return;
  out_.clear();
  renderer_.Finish(*this, out_);
  paintedGeneration_ = generation_;
  paintedCursorX_ = cursorX_;
  paintedCursorY_ = cursorY_;
  Send(out_);
  fd_ = -1;
}

void HostScreen::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && fd_ >= 0) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, -1);
    } else {
      // The terminal is gone (hung up or closed): the door goes on without a local picture.
      fd_ = -1;
    }
  }
}

}  // namespace tovran
