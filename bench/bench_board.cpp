// Writing a large board straight from record encoders, streaming each file, so making a
// million records takes seconds and little memory.
#include "bench_board.h"

#include <filesystem>
#include <fstream>

#include "board/bbs_fixture.h"
#include "board/file_bytes.h"
#include "board/fixture_text.h"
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

}  // namespace tovran::bench
