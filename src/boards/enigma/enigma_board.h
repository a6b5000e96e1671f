// ENiGMA½'s file base and user base behind the board seam: config/config.hjson's areas,
// db/file.sqlite3's files and db/user.sqlite3's caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_files.h"
#include "boards/enigma/enigma_areas.h"
#include "boards/enigma/enigma_database.h"
#include "boards/enigma/enigma_file_base.h"
#include "boards/enigma/enigma_users.h"
#include "boards/local_days.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran {

// How long a read waits for an ENiGMA½ that is writing before the run stops.
inline constexpr int kEnigmaBusyTimeoutMs = 2000;

// Whether bbsFolder holds an ENiGMA½ board: db/file.sqlite3 and config/config.hjson.
bool IsEnigmaBoard(Door& door, const std::string& bbsFolder);

class EnigmaBoard final : public Board {
 public:
  explicit EnigmaBoard(Door& door) : door_(door) {}

  ColorDialect Codes() const override { return ColorDialect::kEnigma; }
  bool CodesKeepCase() const override { return false; }
  bool NamesInColumn() const override { return true; }
  // The configuration is read once a pass: here, or by the scan when no pass was started.
  void StartPass() override {
    ReadConfiguration();
    configuredForScan_ = true;
  }
  // The folder's name: the configuration's board name is not read yet.
  std::string_view BoardName() override {
    boardName_ = BbsFolderName(door_);
    return boardName_;
  }

  void OpenAreas() override;
  bool AreasEnd() override { return next_ >= areas_.size(); }
  const BoardArea* ReadArea(std::int64_t k) override;
  void CloseAreas() override;

  bool InScanSet(std::int32_t user) override;
  // The area's read rule.
  int AccessTests() const override { return 1; }
  bool Access(int test) override;
  std::string_view AccessProblem() const override;

  std::int32_t OpenFiles() override;
  const BoardFile& ReadFile(std::int32_t i) override;
  bool NextExtendedLine(std::string_view& line) override;
  void CloseFiles() override;
  void LeaveFiles() noexcept override;

  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          UserRecord& record) override;
  void ReadCaller(std::int32_t user, UserRecord& record) override;

  std::string_view UserBase() const override { return "user.sqlite3"; }

 private:
  void ReadConfiguration();
  EnigmaDatabase& Files();
  void CloseDatabase() noexcept;
  void FillRecord(UserRecord& record) const;

  Door& door_;
  bool configuredForScan_ = false;  // StartPass read it and no scan has used it yet
  std::string boardName_;           // the board's name as last asked
  std::vector<EnigmaConfiguredArea> areas_;
  std::size_t next_ = 0;
  const EnigmaConfiguredArea* area_ = nullptr;
  std::string title_;  // the area's name in code page 437
  BoardArea areaView_;
  std::unique_ptr<EnigmaDatabase> files_;
  std::optional<EnigmaAreaFiles> list_;
  bool inRead_ = false;
  EnigmaFile row_;
  std::string name_, description_, extendedText_, line_;
  std::size_t extendedAt_ = 0;
  BoardFile file_;
  LocalDays days_;
  std::optional<EnigmaCaller> caller_;
  std::optional<std::int64_t> scanFrom_;
};

std::unique_ptr<Board> MakeEnigmaBoard(Door& door);

}  // namespace tovran
