// The local screen on the SysOp's terminal: the cell model drawn with ANSI sequences, code page
// 437 shown as UTF-8, repainting only what changed and at most about thirty times a second.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/host_clock.h"
#include "platform/text_screen.h"
#include "util/cp437.h"

namespace tovran {

// The stand-in of a code page 437 character on a terminal that shows ASCII alone: itself below
// 128, frame pieces as "+", "-" and "|", shades and blocks as "#", accented letters as their
// plain letter, anything else as "?"; 0 is a blank.
char Cp437ToAscii(std::uint8_t ch);

// Whether the locale of these settings (LC_ALL, else LC_CTYPE, else LANG, as the C library
// picks them; null or empty when unset) has the UTF-8 character set.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The warning for a terminal smaller than the PC's screen, empty when it is large enough (or
// its size is not known, 0).
std::string ConsoleSizeWarning(int columns, int rows);

// The SGR sequence that selects a PC text attribute: the low four bits are the foreground
// (8 to 15 drawn bold, as the bright half), the next three the background. The blink bit is
// ignored, so a blinking cell looks like a steady one.
std::string AttributeSgr(std::uint8_t attribute);

// Turns the terminal's picture of the screen into the cell model's: only cells that differ
// from what was last drawn are sent, then the cursor is put where the model has it.
class ScreenRenderer {
 public:
  // Appends to out what brings the terminal up to date. The first call clears the terminal
  // and draws every cell.
  void Render(const CellScreen& screen, std::string& out);
  // Forgets what the terminal shows, so the next render draws everything again.
  void Invalidate() { known_ = false; }
  // Draws characters as ASCII stand-ins instead of UTF-8.
  void SetAscii(bool ascii) { ascii_ = ascii; }
  // Leaves the terminal in its plain state: default colours, the cursor visible where the
  // model has it.
  void Finish(const CellScreen& screen, std::string& out);
  // The terminal's size (0: not known, taken as the whole screen): cells beyond its edges are
  // not drawn, so a narrow terminal cuts each row rather than wrapping it onto the next.
  void SetSize(int columns, int rows);

 private:
  void MoveTo(int column, int row, std::string& out);
  void PaintCell(int column, int row, ScreenCell cell, std::string& out);

  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> shown_{};
  bool known_ = false;
  std::uint64_t shownGeneration_ = 0;
  int termX_ = 0, termY_ = 0;  // the terminal's cursor; 0 when unknown
  int termAttribute_ = -1;     // the terminal's colours; -1 when unknown
  bool ascii_ = false;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
};

// The host's TextScreen. With a descriptor it draws on that terminal; without one (-1) it is
// the cell model alone.
class HostScreen : public CellScreen {
 public:
  using NowFn = std::function<std::int64_t()>;
  static constexpr std::int64_t kRefreshMs = 33;

  explicit HostScreen(int fd = -1, NowFn now = SteadyMs);
  HostScreen(const HostScreen&) = delete;
  HostScreen& operator=(const HostScreen&) = delete;

  void Write(std::string_view bytes) override;
  void ClearWindow() override;
  // Draws whatever changed, now.
  void Present() override;
  // Draws whatever changed when the last drawing is at least kRefreshMs old.
  void RefreshIfDue();
  // Milliseconds until changes not yet drawn are due, 0 when they are due now, -1 when
  // there is nothing to draw or no terminal.
  int MsUntilRefresh();
  // Draws the last changes and leaves the terminal plain; nothing is drawn after it.
  void Finish();
  // The next drawing redraws every cell (after something else wrote on the terminal).
  void Invalidate() { renderer_.Invalidate(); }
  // A terminal that changes its size is drawn anew, every cell: resized tells (once per
  // change) that it did, and onResize runs before the drawing; the bytes it answers go to the
  // terminal right after it (a note drawn over the picture, which must leave the cursor and
  // the colours as it found them).
  void WatchResize(std::function<bool()> resized, std::function<std::string()> onResize) {
    resized_ = std::move(resized);
    onResize_ = std::move(onResize);
  }
  // For a terminal whose character set is not UTF-8.
  void SetAscii(bool ascii) { renderer_.SetAscii(ascii); }
  // The terminal's size, as ScreenRenderer::SetSize takes it.
  void SetTerminalSize(int columns, int rows) { renderer_.SetSize(columns, rows); }
  // True while a terminal is drawn on.
  bool Rendering() const { return fd_ >= 0; }

 private:
  bool Pending() const;
  // A change of size taken in: the next drawing redraws the whole screen.
  void TakeResize();
  void Paint();
  void Send(const std::string& bytes);

  int fd_;
  NowFn now_;
  ScreenRenderer renderer_;
  std::string out_;
  std::int64_t lastPaintMs_;
  std::uint64_t paintedGeneration_ = ~0ULL;
  int paintedCursorX_ = 0, paintedCursorY_ = 0;
  std::function<bool()> resized_;
  std::function<std::string()> onResize_;
  bool redrawAll_ = false;
  std::string afterRedraw_;
};

}  // namespace tovran
