// The board whose records the door reads: found at the start of each pass from the BBS's
// folder (or the setting), and made then; the scan and the caller's identification ask it
// through this one.
#pragma once

#include <memory>

#include "boards/board_kind.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran {

// The first that holds, in the BBS's folder (door.config.BbsPath): the setting; renegade.dat
// (Renegade); ctrl\file.ini (Synchronet); db\file.sqlite3 with config\config.hjson
// (ENiGMA½); config.json naming a data folder that holds dirs.json (WWIV); a FILES.BBS in any
// case in a folder at or below it (FILES.BBS areas). Otherwise Renegade, whose renegade.dat
// the run then finds missing.
BoardFound FindBoard(Door& door);

// The board for a kind.
std::unique_ptr<Board> MakeBoard(Door& door, BoardKind kind);

// The door's board for as long as this lives; the one set before comes back after. Renegade's
// until a pass finds another.
class ChosenBoard final : public Board {
 public:
  explicit ChosenBoard(Door& door);
  ~ChosenBoard() override { door_.board = before_; }
  ChosenBoard(const ChosenBoard&) = delete;
  ChosenBoard& operator=(const ChosenBoard&) = delete;

  // The board found by the pass that started last.
  const BoardFound& Found() const { return found_; }

  ColorDialect Codes() const override { return board_->Codes(); }
  bool CodesKeepCase() const override { return board_->CodesKeepCase(); }
  bool NamesInColumn() const override { return board_->NamesInColumn(); }
  // Finds the board anew, makes it when its kind changed, and starts its pass.
  void StartPass() override;
  void OpenAreas() override { board_->OpenAreas(); }
  bool AreasEnd() override { return board_->AreasEnd(); }
  const BoardArea* ReadArea(std::int64_t k) override { return board_->ReadArea(k); }
  void CloseAreas() override { board_->CloseAreas(); }
  bool InScanSet(std::int32_t user) override { return board_->InScanSet(user); }
  int AccessTests() const override { return board_->AccessTests(); }
  bool Access(int test) override { return board_->Access(test); }
  std::string_view AccessProblem() const override { return board_->AccessProblem(); }
  std::int32_t OpenFiles() override { return board_->OpenFiles(); }
  const BoardFile& ReadFile(std::int32_t i) override { return board_->ReadFile(i); }
  bool NextExtendedLine(std::string_view& line) override { return board_->NextExtendedLine(line); }
  void CloseFiles() override { board_->CloseFiles(); }
  void LeaveFiles() noexcept override { board_->LeaveFiles(); }
  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          UserRecord& record) override {
    return board_->FindCaller(name, shortcut, record);
  }
  void ReadCaller(std::int32_t user, UserRecord& record) override {
    board_->ReadCaller(user, record);
  }
  std::string_view UserBase() const override { return board_->UserBase(); }
  std::string_view BoardName() override { return board_->BoardName(); }

 private:
  Door& door_;
  BoardFound found_;
  bool told_ = false;
  std::unique_ptr<Board> board_;
  Board* before_;
};

}  // namespace tovran
