// The board's 8-bit texts written into the web page and the JSON document: code page 437 as
// UTF-8, everything escaped for where it goes, colours as the page's classes.
#pragma once

#include <cstdint>
#include <string_view>

#include "listing/colour_reader.h"
#include "listing/listing_events.h"
#include "listing/web_out.h"

namespace tovran {

// Code page 437 text as UTF-8 with "&", "<", ">", '"' and "'" as the page's entities, so a
// text can stand in an element or an attribute and never be taken for markup.
void AppendHtmlText(WebOut& out, std::string_view cp437);

// A line of the board as the page shows it: its codes read in the dialect, each run of one
// colour in a span of classes "fN" (foreground) and "bN" (background, left out for black);
// the characters before any code stand bare.
void AppendHtmlColoured(WebOut& out, std::string_view line, ColorDialect dialect);

// A JSON string of code page 437 text: quoted, UTF-8, '"', "\\" and control characters
// escaped.
void AppendJsonString(WebOut& out, std::string_view cp437);

// The line's characters as shown, without their codes, as a JSON string; true when that is
// every stored character, so the line as stored says nothing more.
bool AppendJsonPlain(WebOut& out, std::string_view line, ColorDialect dialect);

// A whole number in decimal.
void AppendNumber(WebOut& out, std::int64_t n);

// YYYY-MM-DD of a date, HH:MM:SS of a time.
void AppendIsoDate(WebOut& out, const ListingDate& date);
void AppendIsoTime(WebOut& out, const ListingTime& time);

}  // namespace tovran
