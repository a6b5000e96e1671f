// WWIV 5's file base and user base behind the board seam: config.json's data folder,
// dirs.json's directories, each directory's .dir and .ext, and user.lst's caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boards/board_files.h"
#include "boards/local_days.h"
#include "boards/wwiv/wwiv_access.h"
#include "boards/wwiv/wwiv_config.h"
#include "boards/wwiv/wwiv_records.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran {

// Whether bbsFolder holds a WWIV 5 board: config.json naming a data folder with dirs.json.
bool IsWwivBoard(Door& door, const std::string& bbsFolder);

class WwivBoard final : public Board {
 public:
  explicit WwivBoard(Door& door) : door_(door) {}
  ~WwivBoard() override { LeaveFiles(); }
  WwivBoard(const WwivBoard&) = delete;
  WwivBoard& operator=(const WwivBoard&) = delete;

  ColorDialect Codes() const override { return ColorDialect::kWwiv; }
  bool CodesKeepCase() const override { return false; }
  bool NamesInColumn() const override { return true; }
  // The configuration is read once a pass: here, or by the scan when no pass was started.
  void StartPass() override {
    ReadConfiguration();
    configuredForScan_ = true;
  }
  // The folder's name: config.json's system name is not read yet.
  std::string_view BoardName() override {
    boardName_ = BbsFolderName(door_);
    return boardName_;
  }

  void OpenAreas() override;
  bool AreasEnd() override { return next_ >= dirs_.size(); }
  const BoardArea* ReadArea(std::int64_t k) override;
  void CloseAreas() override {}

  bool InScanSet(std::int32_t user) override;
  // The directory's access expression.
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

  std::string_view UserBase() const override { return "user.lst"; }

 private:
  void ReadConfiguration();
  std::string DataFile(std::string_view name) const;
  void FillBlock(std::int32_t i);
  void ReadExtendedFile();
  void FillRecord(UserRecord& record) const;

  Door& door_;
  bool configuredForScan_ = false;  // StartPass read it and no scan has used it yet
  std::string boardName_;           // the board's name as last asked
  std::string dataFolder_;          // DOS path, ending in a separator
  std::vector<WwivDirectory> dirs_;
  std::size_t next_ = 0;
  const WwivDirectory* dir_ = nullptr;
  std::string title_;
  BoardArea areaView_;

  FileHandle dirFile_ = kNoFile;
  std::string dirPath_;
  std::int32_t count_ = 0;
  // Records read ahead: blockFirst_ is the file number of the block's first record.
  std::string block_;
  std::int32_t blockFirst_ = 0, blockCount_ = 0;
  const char* record_ = nullptr;  // the file read last's 144 bytes, in block_
  LocalDays days_;
  std::string description_;
  BoardFile file_;

  bool extRead_ = false;
  std::string ext_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> extIndex_;
  std::string_view extRest_;
  std::string line_;
  bool extStarted_ = false;

  std::optional<WwivUserRecord> caller_;
  std::int32_t callerNumber_ = 0;
};

std::unique_ptr<Board> MakeWwivBoard(Door& door);

}  // namespace tovran
