// Which BBS's board the door reads: told by the setting, or found from what the BBS's folder
// holds.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/platform.h"

namespace tovran {

// The board found, and why: the file that told it, or the setting.
struct BoardFound {
  BoardKind kind = BoardKind::kRenegade;
  std::string why;
  // Renegade's: how renegade.dat's look answered when it was not there to be read (the pass
  // stops with it, naming the file); kDosOk otherwise.
  DosError renegadeError = kDosOk;
};

// The BBS's name as its SysOp knows it.
std::string_view BoardName(BoardKind kind);

// The looks the choice of board is made of, bbsPath being the BBS's folder (ending in "\" or
// empty). How renegade.dat's look answered: kDosOk when it is there to be read.
DosError RenegadeLook(Files& files, std::string_view bbsPath);
// Whether ctrl\file.ini is there (Synchronet).
bool SynchronetThere(Files& files, std::string_view bbsPath);
// Whether a FILES.BBS, in any case, is in a folder at or below it (FILES.BBS areas).
bool FilesBbsBelow(Files& files, std::string_view bbsPath);

// Whether the SysOp is told which board was found: always but for Renegade's board found by
// its renegade.dat, which was the one board the door read before there were others.
bool BoardWorthTelling(const BoardFound& found);

// "Synchronet (ctrl/file.ini)": the line --check and the call log give.
std::string BoardFoundText(const BoardFound& found);

// Whether a folder entry's name is FILES.BBS, case ignored.
bool IsFilesBbsName(std::string_view name);

}  // namespace tovran
