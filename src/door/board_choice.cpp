// The boards made by kind, and the pass's choice among them.
#include "door/board_choice.h"

#include "boards/filesbbs/filesbbs_board.h"
#include "boards/renegade/renegade_board.h"
#include "boards/synchronet/synchronet_board.h"
#include "run/call_log_events.h"

namespace tovran {
namespace {

// A board the door knows by its files but cannot read yet: every pass stops at its start,
// naming the file that told it.
class UnreadBoard final : public Board {
 public:
  UnreadBoard(BoardKind kind, std::string file) : kind_(kind), file_(std::move(file)) {}
  ColorDialect Codes() const override { return ColorDialect::kAnsi; }
  bool CodesKeepCase() const override { return false; }
  bool NamesInColumn() const override { return true; }
  void StartPass() override {
    throw IoStop{
        DosNumber(kDosAccessDenied), file_,
        std::string(BoardName(kind_)) + "'s file base is not read by this version of the door"};
  }
  // Never reached: the pass stops at its start.
  void OpenAreas() override { StartPass(); }
  bool AreasEnd() override { return true; }
  const BoardArea* ReadArea(std::int64_t) override { return nullptr; }
  void CloseAreas() override {}
  bool InScanSet(std::int32_t) override { return false; }
  int AccessTests() const override { return 0; }
  bool Access(int) override { return false; }
  std::string_view AccessProblem() const override { return {}; }
  std::int32_t OpenFiles() override { return 0; }
  const BoardFile& ReadFile(std::int32_t) override { return file; }
  bool NextExtendedLine(std::string_view&) override { return false; }
  void CloseFiles() override {}
  void LeaveFiles() noexcept override {}
  std::int32_t FindCaller(std::string_view, std::int32_t, UserRecord&) override {
    StartPass();
    return 0;
  }
  void ReadCaller(std::int32_t, UserRecord&) override { StartPass(); }
  std::string_view UserBase() const override { return {}; }

 private:
  BoardKind kind_;
  std::string file_;
  BoardFile file;
};

}  // namespace

std::unique_ptr<Board> MakeBoard(Door& door, BoardKind kind) {
  switch (kind) {
    case BoardKind::kSynchronet:
      return std::make_unique<synchronet::SynchronetBoard>(door);
    case BoardKind::kFilesBbs:
      return std::make_unique<filesbbs::FilesBbsBoard>(door);
    case BoardKind::kEnigma:
      return std::make_unique<UnreadBoard>(kind, door.config.BbsPath.Str() + "db\\file.sqlite3");
    case BoardKind::kWwiv:
      return std::make_unique<UnreadBoard>(kind, door.config.BbsPath.Str() + "config.dat");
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
  BoardFound found =
      FindBoard(*door_.platform.files, door_.config.BbsPath.View(), door_.platform.board);
  if (found.kind != found_.kind || !board_) board_ = MakeBoard(door_, found.kind);
  found_ = std::move(found);
  // Once a run, when it is worth telling.
  if (BoardWorthTelling(found_) && !told_) LogEvent(door_, "board: " + BoardFoundText(found_));
  told_ = true;
  CheckIo(found_.renegadeError, door_.config.BbsPath.Str() + "renegade.dat");
  board_->StartPass();
}

}  // namespace tovran
