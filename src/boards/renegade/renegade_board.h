// Renegade's file base and user base behind the board seam: FBASES.dat, the areas' .DIR and
// .SCN files, extended.dat, users.dat and renegade.dat's main record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "boards/renegade/file_base.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran {

// renegade.dat from BbsPath: keeps the main record and sets DataPath.
void ReadSystemRecord(Door& door);

class RenegadeBoard final : public Board {
 public:
  explicit RenegadeBoard(Door& door) : door_(door), bases_(door), list_(door), extended_(door) {}

  ColorDialect Codes() const override { return ColorDialect::kRenegade; }
  // The name of the BBS's folder (BbsPath's last part): where renegade.dat keeps the board's
  // own name differs from one release of the BBS to the next.
  std::string_view BoardName() override;
  bool NamesInColumn() const override { return false; }
  bool CodesKeepCase() const override { return true; }
  void StartPass() override { ReadSystemRecord(door_); }

  void OpenAreas() override;
  bool AreasEnd() override { return bases_.AtEnd(); }
  const BoardArea* ReadArea(std::int64_t k) override;
  void CloseAreas() override;

  bool InScanSet(std::int32_t user) override;
  // FBASES.dat's two ACS texts.
  int AccessTests() const override { return 2; }
  bool Access(int test) override;
  // Renegade's conditions are all evaluated.
  std::string_view AccessProblem() const override { return {}; }

  std::int32_t OpenFiles() override;
  const BoardFile& ReadFile(std::int32_t i) override;
  bool NextExtendedLine(std::string_view& line) override;
  void CloseFiles() override;
  void LeaveFiles() noexcept override;

  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          UserRecord& record) override;
  void ReadCaller(std::int32_t user, UserRecord& record) override;
  std::string_view UserBase() const override { return "users.dat"; }

 private:
  Door& door_;
  std::string name_;
  FileBaseReader bases_;
  // A copy: the reader's buffer is the next area's once the scan moves on.
  FileBaseRecord area_;
  BoardArea areaView_;
  FileListReader list_;
  FileRecordView record_;
  BoardFile file_;
  // Held from the first area that needs it to the last: every area's descriptions are in it.
  ExtendedDescReader extended_;
  // Whether the area's files were closed in order (extended.dat then stays for the next).
  bool filesClosed_ = true;
  ExtendedDescRecord extendedRecord_;
  // Lines of extendedRecord_ handed out for the file read last; -1 before its record is read.
  int extendedLine_ = -1;
};

}  // namespace tovran
