// Synchronet's file base and user base behind the board seam: ctrl/file.ini's libraries and
// directories, each directory's CODE.sid index, CODE.shd headers and CODE.sdt texts, the
// access rules of both, and data/user/user.tab. Nothing of the BBS is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/local_days.h"
#include "boards/synchronet/ars.h"
#include "boards/synchronet/file_ini.h"
#include "boards/synchronet/smb_records.h"
#include "boards/synchronet/user_tab.h"
#include "listing/board.h"
#include "run/context.h"

namespace tovran::synchronet {

// Reads a file through a window of its bytes, for records read mostly in order: a read inside
// the window costs no call to the files.
class WindowedFile {
 public:
  DosError Open(Files& files, const std::string& path);
  bool IsOpen() const { return handle_ != kNoFile; }
  std::int64_t Size() const { return size_; }
  // count bytes at offset; a view into the window, valid until the next read. Short at the
  // file's end.
  DosError Read(std::int64_t offset, std::size_t count, std::string_view& bytes) {
    // Most reads fall in the window: answered here, without a call.
    if (offset >= start_ &&
        offset + static_cast<std::int64_t>(count) <= start_ + static_cast<std::int64_t>(length_)) {
      bytes = std::string_view(window_.get() + (offset - start_), count);
      return kDosOk;
    }
    return Refill(offset, count, bytes);
  }
  DosError Close();
  void CloseQuietly() noexcept;

 private:
  DosError Refill(std::int64_t offset, std::size_t count, std::string_view& bytes);
  Files* files_ = nullptr;
  FileHandle handle_ = kNoFile;
  std::int64_t size_ = 0;
  std::int64_t start_ = 0;
  // The window: bytes of the file from start_, length_ of them; kept between areas.
  std::unique_ptr<char[]> window_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
};

class SynchronetBoard final : public Board {
 public:
  explicit SynchronetBoard(Door& door) : door_(door) {}
  ~SynchronetBoard() override;

  ColorDialect Codes() const override { return ColorDialect::kSynchronet; }
  bool NamesInColumn() const override { return true; }
  bool CodesKeepCase() const override { return false; }
  void StartPass() override;
  std::string_view BoardName() override { return boardName_; }

  void OpenAreas() override { next_ = 0; }
  bool AreasEnd() override { return next_ >= config_.directories.size(); }
  const BoardArea* ReadArea(std::int64_t k) override;
  void CloseAreas() override {}

  // Synchronet keeps no choice of file directories for new scans: every area he may see.
  bool InScanSet(std::int32_t) override { return true; }
  // The library's rule, then the directory's.
  int AccessTests() const override { return 2; }
  bool Access(int test) override;
  std::string_view AccessProblem() const override;

  std::int32_t OpenFiles() override;
  const BoardFile& ReadFile(std::int32_t i) override;
  bool NextExtendedLine(std::string_view& line) override;
  void CloseFiles() override;
  void LeaveFiles() noexcept override;

  std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                          tovran::UserRecord& record) override;
  void ReadCaller(std::int32_t user, tovran::UserRecord& record) override;
  std::string_view UserBase() const override { return "user.tab"; }

 private:
  struct Rules {
    ParsedArs library, directory;
  };
  std::string FilePath(std::string_view extension) const;
  std::string UserTabPath() const;
  // The header of the file at offset of .shd, its bytes into header_, the fields the file
  // line needs taken from them; the rest is decoded only for an extended description.
  void ReadHeader(std::uint32_t offset, std::string_view name);
  void ToCaller(const UserRecord& user, tovran::UserRecord& record);

  Door& door_;
  std::string ctrl_;       // the ctrl folder, ending in "\"
  std::string data_;       // the data folder as main.ini names it
  std::string boardName_;  // the BBS's name as main.ini gives it, else its folder's
  FileConfig config_;
  std::vector<ParsedArs> libraryRules_;
  std::vector<ParsedArs> directoryRules_;
  std::vector<std::string> folders_;  // each directory's data folder
  std::size_t next_ = 0;
  std::size_t area_ = 0;
  BoardArea areaView_;
  std::optional<ArsFacts> facts_;

  WindowedFile index_, headers_, texts_;
  std::string sidPath_, shdPath_, sdtPath_;
  std::int32_t count_ = 0;
  BoardFile file_;
  LocalDays days_;
  // The file read last's texts converted from UTF-8, for a header that says so; the others
  // are views into the windows, good until the next file is read.
  std::string name_, description_;
  std::string_view header_;  // the file read last's header, in the headers' window
  std::uint32_t auxattr_ = 0;
  std::string extended_;  // the extended description, whole, once asked for
  std::size_t extendedAt_ = std::string::npos;
  std::string extendedLine_;
};

}  // namespace tovran::synchronet
