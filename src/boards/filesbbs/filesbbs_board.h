// Folders of files, each with a FILES.BBS list, behind the board seam: every folder at or
// below the BBS's folder that holds a list is an area, titled with its name; its files are
// the list's, in its order, the folder telling which are there. Nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/filesbbs/files_list.h"
#include "listing/board.h"
#include "platform/text_files.h"
#include "run/context.h"

namespace tovran::filesbbs {

class FilesBbsBoard final : public Board {
 public:
  explicit FilesBbsBoard(Door& door) : door_(door) {}

  // Descriptions carry FILE_ID.DIZ texts and their ANSI colours.
  ColorDialect Codes() const override { return ColorDialect::kAnsi; }
  bool NamesInColumn() const override { return true; }
  bool CodesKeepCase() const override { return false; }
  // The areas found anew.
  void StartPass() override;

  void OpenAreas() override { next_ = 0; }
  bool AreasEnd() override { return next_ >= areas_.size(); }
  const BoardArea* ReadArea(std::int64_t k) override;
  void CloseAreas() override {}

  // No user base, no scan set: every area; no rules: every caller may see every area.
  bool InScanSet(std::int32_t) override { return true; }
  int AccessTests() const override { return 0; }
  bool Access(int) override { return true; }
  std::string_view AccessProblem() const override { return {}; }

  std::int32_t OpenFiles() override;
  const BoardFile& ReadFile(std::int32_t i) override;
  bool NextExtendedLine(std::string_view& line) override;
  void CloseFiles() override;
  void LeaveFiles() noexcept override;

  // The drop file's caller: his name and number; the list has no record of him.
  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          UserRecord& record) override;
  void ReadCaller(std::int32_t user, UserRecord& record) override;

 private:
  struct FoundArea {
    std::string path;  // the folder's DOS path, ending in "\"
    std::string sortKey;
    std::string title;
    std::string listName;
  };
  struct OnDisk {
    std::string upperName;
    std::int64_t size = 0;
    std::int64_t modified = 0;
  };
  void Walk(const std::string& path, const std::string& key, std::string_view name, int depth);
  std::string ListPath() const { return areas_[area_].path + areas_[area_].listName; }
  const OnDisk* Disk(std::string_view name) const;

  Door& door_;
  std::vector<FoundArea> areas_;
  std::size_t next_ = 0;
  std::size_t area_ = 0;
  BoardArea areaView_;
  std::vector<OnDisk> disk_;  // the area folder's files, by upper-case name
  TextReader list_;
  ListReader parser_;
  std::optional<ListedFile> pending_;  // a file whose line came; its continuation lines may follow
  ListedFile current_;
  std::size_t extendedAt_ = 0;
  BoardFile file_;
};

}  // namespace tovran::filesbbs
