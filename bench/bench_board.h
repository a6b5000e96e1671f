// Large boards for the benchmarks: areas x files of made-up records, one file in ten with an
// extended description of its own, written once below a cache folder and reused.
#pragma once

#include <cstdint>
#include <string>

#include "board/bbs_fixture.h"

namespace tovran::bench {

struct BoardShape {
  int areas = 1000;
  int filesPerArea = 1000;
};

struct Board {
  std::string dir;      // the folder the door runs in (tovran.cfg, tovranno.cfg, the BBS)
  std::string dataDir;  // the BBS data folder: FBASES.dat, the .DIR and .SCN files
  std::int64_t files = 0;
  std::int64_t recordBytes = 0;  // of every .DIR file and extended.dat together
};

// The board of that shape below cacheRoot, written when it is not there yet (or was left
// half-written). The caller JOHN SMITH (record 1, ANSI) sees every area; the SysOp run lists
// every file into NEWFILES.TXT without compressing it.
Board EnsureBoard(const std::string& cacheRoot, BoardShape shape);

// The same files as a Synchronet board (ctrl/file.ini, data/dirs/CODE.sid/.shd/.sdt; colour
// codes as Ctrl-A codes, sizes of the same kilobytes, upload times on the same days) and as
// FILES.BBS lists in PCBoard's form, each line with its size and date and the extended lines
// as continuation lines (the files themselves are not written: every one is listed offline).
// Same folder layout: tovranno.cfg in dir, the BBS in dir/RG.
Board EnsureSyncBoard(const std::string& cacheRoot, BoardShape shape);
Board EnsureListBoard(const std::string& cacheRoot, BoardShape shape);
// The made-up file f of area a (and the extended description it takes, numbered from
// nextExtended on), and extended description e: the same files for every board kind.
testing::FixtureFile MadeUpFile(int a, int f, std::int32_t& nextExtended);
testing::FixtureExtended MadeUpExtended(std::int32_t e);

// The SysOp's listing of the same files from Renegade's, ENiGMA½'s and WWIV's boards, at
// 100,000 and 1,000,000 files, each kind's time against Renegade's and its peak memory;
// runs scans of each. Its boards are made once below cacheRoot.
void CompareBoardKinds(const std::string& cacheRoot, int runs);

// Whether the board of that shape is there whole below cacheRoot.
bool BoardExists(const std::string& cacheRoot, BoardShape shape);

// The host paths of the board's .DIR files and extended.dat, in scan order.
std::string RecordFileList(const Board& board, BoardShape shape);

}  // namespace tovran::bench
