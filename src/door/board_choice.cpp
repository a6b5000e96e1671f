// The boards made by kind, and the pass's choice among them.
#include "door/board_choice.h"

#include "boards/enigma/enigma_board.h"
#include "boards/filesbbs/filesbbs_board.h"
#include "boards/renegade/renegade_board.h"
#include "boards/synchronet/synchronet_board.h"
#include "boards/wwiv/wwiv_board.h"
#include "run/call_log_events.h"

namespace tovran {
BoardFound FindBoard(Door& door) {
  const BoardSetting& setting = door.platform.board;
  if (setting.forced) return {*setting.forced, setting.told};
  Files& files = *door.platform.files;
  const std::string bbs = door.config.BbsPath.Str();
  const DosError renegade = RenegadeLook(files, bbs);
  // A renegade.dat that is there but cannot be read is still Renegade's board.
  if (renegade != kDosFileNotFound && renegade != kDosPathNotFound)
    return {BoardKind::kRenegade, "renegade.dat", renegade};
  if (SynchronetThere(files, bbs)) return {BoardKind::kSynchronet, "ctrl/file.ini"};
  if (IsEnigmaBoard(door, bbs)) return {BoardKind::kEnigma, "db/file.sqlite3, config/config.hjson"};
  if (IsWwivBoard(door, bbs)) return {BoardKind::kWwiv, "config.json, its data folder's dirs.json"};
  if (FilesBbsBelow(files, bbs)) return {BoardKind::kFilesBbs, "a FILES.BBS below the folder"};
  return {BoardKind::kRenegade, "no other board's files: renegade.dat is looked for", renegade};
}

std::unique_ptr<Board> MakeBoard(Door& door, BoardKind kind) {
  switch (kind) {
    case BoardKind::kSynchronet:
      return std::make_unique<synchronet::SynchronetBoard>(door);
    case BoardKind::kFilesBbs:
      return std::make_unique<filesbbs::FilesBbsBoard>(door);
    case BoardKind::kEnigma:
      return MakeEnigmaBoard(door);
    case BoardKind::kWwiv:
      return MakeWwivBoard(door);
    case BoardKind::kRenegade:
      break;
  }
  return std::make_unique<RenegadeBoard>(door);
}

ChosenBoard::ChosenBoard(Door& door)
    : door_(door), board_(MakeBoard(door, BoardKind::kRenegade)), before_(door.board) {
  door.board = this;
}

void ChosenBoard::StartPass() {
  BoardFound found = FindBoard(door_);
  if (found.kind != found_.kind || !board_) board_ = MakeBoard(door_, found.kind);
  found_ = std::move(found);
  // Once a run, when it is worth telling.
  if (BoardWorthTelling(found_) && !told_) LogEvent(door_, "board: " + BoardFoundText(found_));
  told_ = true;
  CheckIo(found_.renegadeError, door_.config.BbsPath.Str() + "renegade.dat");
  board_->StartPass();
}

}  // namespace tovran
