// The local screen drawn on the SysOp's terminal.
#include "host/host_screen.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tovran {
namespace {

// Code page 437 as the PC's character generator draws it, as Unicode code points. The control
// codes are glyphs on the PC screen, and 0 is a blank.
constexpr std::uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct Utf8Glyph {
  char bytes[3] = {};
  std::uint8_t length = 0;
};

constexpr std::array<Utf8Glyph, 256> MakeGlyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (int i = 0; i < 256; ++i) {
    unsigned cp = kCp437[i];
    Utf8Glyph& g = glyphs[i];
    if (cp < 0x80) {
      g.bytes[0] = static_cast<char>(cp);
      g.length = 1;
    } else if (cp < 0x800) {
      g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
      g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
      g.length = 2;
    } else {
      g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
      g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
      g.length = 3;
    }
  }
  return glyphs;
}

constexpr std::array<Utf8Glyph, 256> kGlyphs = MakeGlyphs();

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

std::string_view Cp437ToUtf8(std::uint8_t ch) {
  const Utf8Glyph& g = kGlyphs[ch];
  return std::string_view(g.bytes, g.length);
}

int Cp437FromUnicode(char32_t codePoint) {
  if (codePoint < 0x80) return -1;
  for (int i = 128; i < 256; ++i) {
    if (kCp437[i] == codePoint) return i;
  }
  return -1;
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
  termX_ = column < kScreenColumns ? column + 1 : 0;
}

void ScreenRenderer::Render(const CellScreen& screen, std::string& out) {
  bool drew = false;
  if (!known_) {
    out += kHideCursor;
    out += "\x1b[0m\x1b[H\x1b[2J";
    termX_ = termY_ = 1;
    termAttribute_ = -1;
    for (int y = 1; y <= kScreenRows; ++y) {
      for (int x = 1; x <= kScreenColumns; ++x) PaintCell(x, y, screen.At(x, y), out);
    }
    known_ = true;
    drew = true;
  } else if (screen.Generation() != shownGeneration_) {
    for (int y = 1; y <= kScreenRows; ++y) {
      for (int x = 1; x <= kScreenColumns; ++x) {
        ScreenCell cell = screen.At(x, y);
        if (cell == shown_[y - 1][x - 1]) continue;
        if (!drew) out += kHideCursor;
        drew = true;
        PaintCell(x, y, cell, out);
      }
    }
  }
  shownGeneration_ = screen.Generation();
  int cx = screen.CursorColumn();
  int cy = screen.CursorRow();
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
