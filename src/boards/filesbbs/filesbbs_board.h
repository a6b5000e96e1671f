// Folders of files, each with a FILES.BBS list, behind the board seam: every folder at or
// below the BBS's folder that holds a list is an area, titled with its name; its files are
// the list's, in its order, the folder telling which are there. Nothing is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_files.h"
#include "boards/filesbbs/files_list.h"
#include "boards/local_days.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran::filesbbs {

// A list read in large blocks, a line at a time as a view into the block; the lines from a
// mark on stay in the block (and their offsets from it stay good) while more is read.
class ListStream {
 public:
  DosError Open(Files& files, const std::string& path);
  // The next line without its end; false at the list's end (its length, or a Ctrl-Z).
  DosError NextLine(std::string_view& line, bool& got);
  // Keeps the lines from the one NextLine gave last on; offsets count from it.
  void MarkLastLine() { mark_ = lastStart_; }
  std::size_t OffsetOf(std::string_view line) const {
    return static_cast<std::size_t>(line.data() - (block_.get() + mark_));
  }
  std::string_view AtOffset(std::size_t offset, std::size_t length) const {
    return {block_.get() + mark_ + offset, length};
  }
  // Reads on until the list has ended or the block is full: whole tells whether the block
  // now holds all of it, so that its lines can be taken without reading the file again.
  DosError ReadAhead(bool& whole);
  void Close() noexcept;
  DosError CloseChecked();

 private:
  DosError Fill();
  Files* files_ = nullptr;
  FileHandle handle_ = kNoFile;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  std::size_t end_ = 0;        // bytes in the block
  std::size_t at_ = 0;         // where the next line starts
  std::size_t mark_ = 0;       // kept from here on
  std::size_t lastStart_ = 0;  // the last line's start
  bool ended_ = false;         // nothing more to read
};

class FilesBbsBoard final : public Board {
 public:
  explicit FilesBbsBoard(Door& door) : door_(door) {}

  // Descriptions carry FILE_ID.DIZ texts and their ANSI colours.
  ColorDialect Codes() const override { return ColorDialect::kAnsi; }
  bool NamesInColumn() const override { return true; }
  bool CodesKeepCase() const override { return false; }
  // The areas found anew.
  void StartPass() override;
  // A folder of lists keeps no name of its own: the BBS folder's.
  std::string_view BoardName() override {
    boardName_ = BbsFolderName(door_);
    return boardName_;
  }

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

  // The drop file's caller: his name, number, level and graphics; no list keeps a record of
  // him.
  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          UserRecord& record) override;
  void ReadCaller(std::int32_t user, UserRecord& record) override;
  std::string_view UserBase() const override { return "the drop file"; }

 private:
  struct OnDisk {
    std::string upperName;
    std::int64_t size = 0;
    std::int64_t modified = 0;
  };
  struct FoundArea {
    std::string path;  // the folder's DOS path, ending in "\"
    std::string sortKey;
    std::string title;
    std::string listName;
    bool kept = false;         // disk holds the folder's files as the walk listed them
    std::vector<OnDisk> disk;  // by upper-case name
  };
  void Walk(const std::string& path, const std::string& key, std::string_view name, int depth);
  // Keeps the area folder's files from the walk's listing, while the pass's bound allows.
  void KeepFiles(const std::vector<FolderEntry>& entries, FoundArea& area);
  std::string ListPath() const { return areas_[area_].path + areas_[area_].listName; }
  const OnDisk* Disk(std::string_view name) const;
  // The file lines from the list's place on to its end.
  std::int32_t CountFiles();
  // The same for a list the block holds whole, keeping its file and continuation lines.
  std::int32_t SpanFiles();
  // The next file's lines into lines_: from the spans, or from the list read on; false at
  // the end.
  bool NextFromSpans();
  bool NextFromStream();
  void DropFileCaller(UserRecord& record) const;

  Door& door_;
  std::string boardName_;  // the board's name as last asked
  std::vector<FoundArea> areas_;
  std::size_t next_ = 0;
  std::size_t area_ = 0;
  BoardArea areaView_;
  std::vector<OnDisk> disk_;  // the area folder's files, by upper-case name, when not kept
  std::size_t kept_ = 0;      // files kept by the areas found
  ListStream list_;
  std::string listPath_;
  bool pending_ = false;  // the line NextLine gave last is the next file's first line
  std::size_t pendingLength_ = 0;
  // The file read last: its first line and continuation lines, as offsets from the mark.
  struct Span {
    std::size_t offset = 0, length = 0;
  };
  std::vector<Span> lines_;
  // A whole list's file lines (file) and continuation texts, in order, from the block's start.
  struct LineSpan {
    std::size_t offset = 0, length = 0;
    bool file = false;
  };
  bool whole_ = false;
  std::vector<LineSpan> spans_;
  std::size_t spanAt_ = 0;
  std::size_t extendedAt_ = 0;
  LocalDays days_;
  BoardFile file_;
};

}  // namespace tovran::filesbbs
