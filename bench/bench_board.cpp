// Writing a large board straight from record encoders, streaming each file, so making a
// million records takes seconds and little memory.
#include "bench_board.h"

#include <filesystem>
#include <fstream>

#include "board/bbs_fixture.h"
#include "board/file_bytes.h"
#include "board/fixture_text.h"
#include "board/synchronet_fixture.h"
#include "support/caller_line.h"
#include "support/fake_platform.h"

namespace tovran::bench {
namespace {

namespace fs = std::filesystem;
using namespace tovran::testing;

std::string AreaName(int a) {
  return "AREA" + std::to_string(a + 1);
}

std::string ShapeName(BoardShape shape) {
  return std::to_string(shape.areas) + "x" + std::to_string(shape.filesPerArea);
}

}  // namespace

FixtureFile MadeUpFile(int a, int f, std::int32_t& nextExtended) {
  FixtureFile file;
  file.fileName.push_back('F');
  file.fileName.append(std::to_string(a));
  file.fileName.push_back('_');
  file.fileName.append(std::to_string(f));
  file.fileName.append(".ZIP");
  file.description = "|14A file of area " + std::to_string(a + 1) + ", number " +
                     std::to_string(f + 1) + " ^5with some words";
  file.cts = static_cast<std::int16_t>(f % 40);
  file.blocks = static_cast<std::uint16_t>(8 + (f * 37) % 8000);
  file.dateNumber = static_cast<std::uint16_t>(3000 + (a * 131 + f * 17) % 11400);
  file.extendedIndex = f % 10 == 0 ? nextExtended++ : -1;
  file.status = f % 97 == 0 ? 0x02 : 0;
  return file;
}

FixtureExtended MadeUpExtended(std::int32_t e) {
  FixtureExtended ext;
  ext.lines[0] = "Extended line one of description " + std::to_string(e);
  ext.lines[1] = "|10Second line ^3with colour codes";
  if (e % 2) ext.lines[2] = "A third line for the odd ones";
  if (e % 5 == 0) ext.lines[3] = "And a fourth, now and then";
  return ext;
}

namespace {

// The Renegade file's description with its codes in another dialect: "|14" and "^5" as the
// two codes given.
std::string Recoded(const std::string& text, std::string_view pipe, std::string_view caret) {
  std::string out = text;
  out.replace(out.find("|14"), 3, pipe);
  out.replace(out.find("^5"), 2, caret);
  return out;
}

std::string ExtendedText(const FixtureExtended& ext, std::string_view separator) {
  std::string text;
  for (const auto& line : ext.lines) {
    if (line.empty()) break;
    if (!text.empty()) text += separator;
    text += line;
  }
  return text;
}

// The Unix time of noon on a day number (days since 01/01/85), UTC.
std::uint32_t NoonOf(std::int32_t dayNumber) {
  return static_cast<std::uint32_t>((5479 + std::int64_t{dayNumber}) * 86400 + 43200);
}

// tovranno.cfg and the folders of the Renegade board's setup, without Renegade's own files.
Board SetUpOther(const std::string& dir, BoardShape shape) {
  Board board;
  board.dir = dir;
  board.files = std::int64_t{shape.areas} * shape.filesPerArea;
  fs::remove_all(board.dir);
  FixtureSet set = CallerFixture();
  set.bbs.areas.clear();
  set.bbs.writeExtended = false;
  SysOpCfg sysop;
  sysop.bbsPath = set.config.bbsPath;
  set.sysopConfig = sysop;
  WriteFixtureSet(set, board.dir);
  fs::remove(board.dir + "/RG/renegade.dat");
  fs::remove_all(board.dir + "/RG/DATA");
  return board;
}

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

bool BoardExists(const std::string& cacheRoot, BoardShape shape) {
  return fs::exists(cacheRoot + "/" + ShapeName(shape) + "/.complete");
}

Board EnsureBoard(const std::string& cacheRoot, BoardShape shape) {
  Board board;
  board.dir = cacheRoot + "/" + ShapeName(shape);
  board.dataDir = board.dir + "/RG/DATA";
  board.files = std::int64_t{shape.areas} * shape.filesPerArea;
  std::int64_t extendedCount = std::int64_t{shape.areas} * ((shape.filesPerArea + 9) / 10);
  board.recordBytes = board.files * 146 + extendedCount * 204;
  std::string stamp = board.dir + "/.complete";
  if (fs::exists(stamp)) return board;

  fs::remove_all(board.dir);
  FixtureSet set = CallerFixture();
  set.bbs.areas.clear();
  set.bbs.writeExtended = false;
  SysOpCfg sysop;
  sysop.bbsPath = set.config.bbsPath;
  set.sysopConfig = sysop;
  WriteFixtureSet(set, board.dir);

  std::ofstream bases(board.dataDir + "/FBASES.dat", std::ios::binary);
  std::ofstream extended(board.dataDir + "/extended.dat", std::ios::binary);
  std::int32_t nextExtended = 0;
  for (int a = 0; a < shape.areas; ++a) {
    FixtureArea area;
    area.name = "|09Area ^3number " + std::to_string(a + 1);
    area.fileName = AreaName(a);
    bases << EncodeFileBaseRecord(area);
    WriteFileBytes(board.dataDir + "/" + area.fileName + ".SCN", std::string("\x01\x01", 2));
    std::ofstream dir(board.dataDir + "/" + area.fileName + ".DIR", std::ios::binary);
    for (int f = 0; f < shape.filesPerArea; ++f) {
      std::int32_t before = nextExtended;
      dir << EncodeFileRecord(MadeUpFile(a, f, nextExtended));
      if (nextExtended != before) extended << EncodeExtendedRecord(MadeUpExtended(before));
    }
  }
  bases.close();
  extended.close();
  WriteFileBytes(stamp, ShapeName(shape) + "\n");
  return board;
}

std::string RecordFileList(const Board& board, BoardShape shape) {
  std::string list;
  for (int a = 0; a < shape.areas; ++a) list += board.dataDir + "/" + AreaName(a) + ".DIR\n";
  list += board.dataDir + "/extended.dat\n";
  return list;
}

Board EnsureSyncBoard(const std::string& cacheRoot, BoardShape shape) {
  const std::string dir = cacheRoot + "/sync-" + ShapeName(shape);
  if (fs::exists(dir + "/.complete")) {
    Board board;
    board.dir = dir;
    board.files = std::int64_t{shape.areas} * shape.filesPerArea;
    return board;
  }
  Board board = SetUpOther(dir, shape);
  const std::string root = dir + "/RG";
  SyncBoard sync;
  sync.libs = {{"Files", "Files", "", ""}};
  for (int a = 0; a < shape.areas; ++a)
    sync.dirs.push_back({"Files", AreaName(a), AreaName(a),
                         "\x01"
                         "cArea \x01hnumber " +
                             std::to_string(a + 1),
                         "", std::nullopt});
  SyncUser caller;
  caller.alias = "John Smith";
  sync.users = {caller};
  WriteSyncBoard(sync, root);
  std::int32_t nextExtended = 0;
  for (int a = 0; a < shape.areas; ++a) {
    std::vector<SyncFile> files;
    for (int f = 0; f < shape.filesPerArea; ++f) {
      const std::int32_t before = nextExtended;
      const FixtureFile file = MadeUpFile(a, f, nextExtended);
      SyncFile s;
      s.name = file.fileName;
      s.description = Recoded(file.description, "\x01h\x01y",
                              "\x01"
                              "c");
      if (nextExtended != before) s.extended = ExtendedText(MadeUpExtended(before), "\r\n");
      s.size = std::uint64_t{file.blocks} * 128;
      s.imported = NoonOf(file.dateNumber);
      s.timesDownloaded = static_cast<std::uint32_t>(file.cts);
      files.push_back(std::move(s));
    }
    const SyncDirectoryFiles bytes = SyncDirectoryBytes(files);
    std::string code = AreaName(a);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteFileBytes(root + "/data/dirs/" + code + ".sid", bytes.sid);
    WriteFileBytes(root + "/data/dirs/" + code + ".shd", bytes.shd);
    WriteFileBytes(root + "/data/dirs/" + code + ".sdt", bytes.sdt);
  }
  WriteFileBytes(dir + "/.complete", ShapeName(shape) + "\n");
  return board;
}

Board EnsureListBoard(const std::string& cacheRoot, BoardShape shape) {
  const std::string dir = cacheRoot + "/lists-" + ShapeName(shape);
  if (fs::exists(dir + "/.complete")) {
    Board board;
    board.dir = dir;
    board.files = std::int64_t{shape.areas} * shape.filesPerArea;
    return board;
  }
  Board board = SetUpOther(dir, shape);
  std::int32_t nextExtended = 0;
  for (int a = 0; a < shape.areas; ++a) {
    const std::string folder = dir + "/RG/FILES/" + AreaName(a);
    fs::create_directories(folder);
    std::ofstream list(folder + "/FILES.BBS", std::ios::binary);
    for (int f = 0; f < shape.filesPerArea; ++f) {
      const std::int32_t before = nextExtended;
      const FixtureFile file = MadeUpFile(a, f, nextExtended);
      const std::int64_t days = 5479 + std::int64_t{file.dateNumber};
      // The day's date by the civil calendar, as MM-DD-YY.
      const std::int64_t z = days + 719468;
      const std::int64_t era = z / 146097;
      const std::int64_t doe = z - era * 146097;
      const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
      const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
      const std::int64_t mp = (5 * doy + 2) / 153;
      const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
      const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
      const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
      list << file.fileName << ' ' << std::uint64_t{file.blocks} * 128 << ' ' << TwoDigits(month)
           << '-' << TwoDigits(day) << '-' << TwoDigits(year % 100) << ' '
           << Recoded(file.description, "\x1b[1;33m", "\x1b[35m") << "\r\n";
      if (nextExtended != before) {
        const FixtureExtended ext = MadeUpExtended(before);
        for (const auto& line : ext.lines) {
          if (line.empty()) break;
          list << "                               | " << line << "\r\n";
        }
      }
    }
  }
  WriteFileBytes(dir + "/.complete", ShapeName(shape) + "\n");
  return board;
}

}  // namespace tovran::bench
