// The board's texts as the web page and the JSON document write them.
#include "listing/web_text.h"

#include "util/cp437.h"

namespace tovran {
namespace {

void AppendTwoDigits(std::string& out, int n) {
  out.push_back(static_cast<char>('0' + n / 10 % 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

void AppendHtmlChar(std::string& out, std::uint8_t ch) {
  switch (ch) {
    case '&':
      out.append("&amp;");
      return;
    case '<':
      out.append("&lt;");
      return;
    case '>':
      out.append("&gt;");
      return;
    case '"':
      out.append("&quot;");
      return;
    case '\'':
      out.append("&#39;");
      return;
    default:
      out.append(Cp437ToUtf8(ch));
  }
}

void AppendColourNumber(std::string& out, int n) {
  if (n >= 10) out.push_back('1');
  out.push_back(static_cast<char>('0' + n % 10));
}

void AppendSpanStart(std::string& out, std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;
  out.append("<span class=\"f");
  AppendColourNumber(out, fg);
  if (bg != 0) {
    out.append(" b");
    AppendColourNumber(out, bg);
  }
  out.append("\">");
}

// One character in a JSON string: UTF-8, '"' and "\\" escaped, a control character as \u.
void AppendJsonChar(std::string& out, std::uint8_t ch) {
  const std::string_view glyph = Cp437ToUtf8(ch);
  if (glyph.size() == 1 && (glyph[0] == '"' || glyph[0] == '\\')) {
    out.push_back('\\');
    out.push_back(glyph[0]);
  } else if (glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x20) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\\u00");
    out.push_back(kHex[static_cast<unsigned char>(glyph[0]) >> 4]);
    out.push_back(kHex[glyph[0] & 0x0F]);
  } else {
    out.append(glyph);
  }
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view cp437) {
  for (char c : cp437) AppendHtmlChar(out, static_cast<std::uint8_t>(c));
}

void AppendHtmlColoured(std::string& out, std::string_view line, ColorDialect dialect) {
  bool open = false;
  std::uint8_t openAttribute = 0;
  ReadColourCodes(line, dialect, [&](ShownChar c) {
    if (c.coloured && (!open || c.attribute != openAttribute)) {
      if (open) out.append("</span>");
      AppendSpanStart(out, c.attribute);
      open = true;
      openAttribute = c.attribute;
    }
    AppendHtmlChar(out, c.ch);
  });
  if (open) out.append("</span>");
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  out.push_back('"');
  for (char c : cp437) AppendJsonChar(out, static_cast<std::uint8_t>(c));
  out.push_back('"');
}

void AppendJsonPlain(std::string& out, std::string_view line, ColorDialect dialect) {
  out.push_back('"');
  ReadColourCodes(line, dialect, [&out](ShownChar c) { AppendJsonChar(out, c.ch); });
  out.push_back('"');
}

void AppendIsoDate(std::string& out, const ListingDate& date) {
  AppendTwoDigits(out, date.year / 100);
  AppendTwoDigits(out, date.year);
  out.push_back('-');
  AppendTwoDigits(out, date.month);
  out.push_back('-');
  AppendTwoDigits(out, date.day);
}

void AppendIsoTime(std::string& out, const ListingTime& time) {
  AppendTwoDigits(out, time.hour);
  out.push_back(':');
  AppendTwoDigits(out, time.minute);
  out.push_back(':');
  AppendTwoDigits(out, time.second);
}

}  // namespace tovran
