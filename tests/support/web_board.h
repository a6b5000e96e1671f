// A small board told to the listing's writers as the scan tells them: two areas, files with
// colour codes, extended lines, a status word, glyphs and a hostile description.
#pragma once

#include "listing/listing_events.h"

namespace tovran::testing {

// The hostile description: markup, an entity, quotes and 8-bit bytes (0x82 e acute, 0xB0 the
// light shade).
inline constexpr std::string_view kHostileLine =
    "<script>document.title='owned'</script></table><img src=x onerror=\"alert(1)\">&amp; \x82\xB0";

// Tells writer the board: 2024-06-01 03:15:09, files since 1994-06-15, header and footer.
void TellSmallBoard(ListingEvents& writer);

}  // namespace tovran::testing
