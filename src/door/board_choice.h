// The board whose records the door reads: Renegade's, the one board the door knows.
#pragma once

#include <memory>

#include "boards/renegade/renegade_board.h"
#include "run/context.h"

namespace tovran {

// The door's board for as long as this lives; the one set before comes back after.
class ChosenBoard {
 public:
  explicit ChosenBoard(Door& door) : door_(door), board_(door), before_(door.board) {
    if (door.platform.makeBoard) made_ = door.platform.makeBoard(door);
    door.board = made_ ? made_.get() : &board_;
  }
  ~ChosenBoard() { door_.board = before_; }
  ChosenBoard(const ChosenBoard&) = delete;
  ChosenBoard& operator=(const ChosenBoard&) = delete;

 private:
  Door& door_;
  RenegadeBoard board_;
  std::unique_ptr<Board> made_;
  Board* before_;
};

}  // namespace tovran
