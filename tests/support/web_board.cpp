// The small board for the listing's writers.
#include "support/web_board.h"

#include <array>

namespace tovran::testing {

void TellSmallBoard(ListingEvents& writer) {
  const std::array<std::string_view, 2> header = {"|14Welcome|07 to \xCD\xCD Tovran", ""};
  const std::array<std::string_view, 1> footer = {"^1Bye & <b>thanks</b>"};
  ListingRunStart run;
  run.boardName = "The <Tovran> & \"Co\"";
  run.made = {2024, 6, 1};
  run.madeAt = {3, 15, 9};
  run.dateAsked = ListingDate{1994, 6, 15};
  run.header = header;
  writer.RunStart(run);

  writer.AreaStart({"GAMES", "|12Games |09& Fun", 1});
  const std::array<std::string_view, 3> doomLines = {"|10Doom|07 shareware", "Episode one",
                                                     "|17|14Rip and tear"};
  ListingFile doom;
  doom.name = "DOOM.ZIP";
  doom.sizeBytes = 2048 * 128;
  doom.kilobytes = 256;
  doom.downloads = 42;
  doom.uploaded = {1994, 6, 15};
  doom.description = doomLines;
  writer.File(doom);
  const std::array<std::string_view, 1> hostile = {kHostileLine};
  ListingFile evil;
  evil.name = "EVIL.TXT";
  evil.sizeBytes = 3 * 128;
  evil.kilobytes = 0;
  evil.downloads = -100;
  evil.uploaded = {2001, 12, 31};
  evil.status = FileStatusWord::kOffline;
  evil.description = hostile;
  writer.File(evil);
  writer.AreaEnd({2, 256});

  writer.AreaStart({"empty", "Empty area", 2});
  writer.AreaEnd({0, 0});
  writer.RunEnd({{2, 256}, footer});
}

}  // namespace tovran::testing
