// The SysOp's listing of the same made-up files from a Renegade, an ENiGMA½ and a WWIV board,
// each scanned in a process of its own on the same in-process platform: the time against
// Renegade's and the peak memory, at two board sizes (memory stays flat with the size).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_board.h"
#include "board/enigma_fixture.h"
#include "board/file_bytes.h"
#include "board/wwiv_fixture.h"
#include "boards/enigma/enigma_board.h"
#include "boards/renegade/renegade_board.h"
#include "boards/wwiv/wwiv_board.h"
#include "listing/area_scan.h"
#include "run/context.h"
#include "serial/serial.h"
#include "support/fake_platform.h"
#include "util/dates.h"

namespace tovran::bench {
namespace {

namespace fs = std::filesystem;
using namespace tovran::testing;

enum class Kind { kRenegade, kEnigma, kWwiv };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kEnigma:
      return "ENiGMA½";
    case Kind::kWwiv:
      return "WWIV";
    case Kind::kRenegade:
      break;
  }
  return "Renegade";
}

std::string Two(int v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// A day number (days since 01/01/85) as its civil date.
void CivilOf(std::int32_t day, int& year, int& month, int& mday) {
  year = 1985;
  while (day >= (IsLeapYear(year) ? 366 : 365)) day -= IsLeapYear(year++) ? 366 : 365;
  month = 1;
  while (day >= DaysInMonth(month, year)) day -= DaysInMonth(month++, year);
  mday = day + 1;
}

std::int64_t NoonUtc(std::int32_t day) {
  return (std::int64_t{day} + 5479) * 86400 + 12 * 3600;  // 5479 days from 1970 to 1985
}

std::string IsoNoon(std::int32_t day) {
  int y = 0, m = 0, d = 0;
  CivilOf(day, y, m, d);
  return std::to_string(y) + "-" + Two(m) + "-" + Two(d) + "T12:00:00.000+00:00";
}

// The file's description without Renegade's "^" code, which the other boards do not have.
std::string PlainDescription(const FixtureFile& file) {
  std::string text = file.description;
  const std::size_t caret = text.find('^');
  if (caret != std::string::npos) text.erase(caret, 2);
  return text;
}

std::string ExtendedText(const FixtureExtended& ext, char end) {
  std::string text;
  for (const std::string& line : ext.lines) {
    if (line.empty()) break;
    std::string plain = line;
    const std::size_t caret = plain.find('^');
    if (caret != std::string::npos) plain.erase(caret, 2);
    text += plain + end;
  }
  return text;
}

std::string Folder(const std::string& cacheRoot, const char* kind, BoardShape shape) {
  return cacheRoot + "/" + kind + "-" + std::to_string(shape.areas) + "x" +
         std::to_string(shape.filesPerArea);
}

std::string EnsureEnigma(const std::string& cacheRoot, BoardShape shape) {
  const std::string dir = Folder(cacheRoot, "enigma", shape);
  if (fs::exists(dir + "/.complete")) return dir;
  fs::remove_all(dir);
  fs::create_directories(dir + "/db");
  fs::create_directories(dir + "/config");
  std::string config = "{\n  fileBase: {\n    areas: {\n";
  for (int a = 0; a < shape.areas; ++a) {
    config += "      area" + std::to_string(a + 1) + ": {\n        name: \"|09Area number " +
              std::to_string(a + 1) + "\"\n        sort: " + std::to_string(a + 1) + "\n      }\n";
  }
  config += "    }\n  }\n}\n";
  WriteFileBytes(dir + "/config/config.hjson", config);
  EnigmaFileWriter writer(dir + "/db/file.sqlite3");
  std::int32_t nextExtended = 0;
  for (int a = 0; a < shape.areas; ++a) {
    for (int f = 0; f < shape.filesPerArea; ++f) {
      const std::int32_t before = nextExtended;
      const FixtureFile file = MadeUpFile(a, f, nextExtended);
      EnigmaFixtureFile row;
      row.areaTag = "area" + std::to_string(a + 1);
      row.fileName = file.fileName;
      row.desc = PlainDescription(file);
      if (nextExtended != before) row.descLong = ExtendedText(MadeUpExtended(before), '\n');
      row.uploadTimestamp = IsoNoon(file.dateNumber);
      row.meta = {{"byte_size", std::to_string(std::int64_t{file.blocks} * 128)},
                  {"dl_count", std::to_string(file.cts)}};
      writer.Add(row);
    }
  }
  writer.Close();
  WriteFileBytes(dir + "/.complete", "\n");
  return dir;
}

std::string EnsureWwiv(const std::string& cacheRoot, BoardShape shape) {
  const std::string dir = Folder(cacheRoot, "wwiv", shape);
  if (fs::exists(dir + "/.complete")) return dir;
  fs::remove_all(dir);
  WwivFixture board;
  for (int a = 0; a < shape.areas; ++a) {
    WwivFixtureDir d;
    d.name = "|#9Area number " + std::to_string(a + 1);
    d.fileName = "AREA" + std::to_string(a + 1);
    d.path = "dloads/";
    d.files = std::nullopt;  // written below, a file at a time
    board.dirs.push_back(d);
  }
  WriteWwivBoard(board, dir);
  std::int32_t nextExtended = 0;
  for (int a = 0; a < shape.areas; ++a) {
    const std::string base = dir + "/data/AREA" + std::to_string(a + 1);
    std::ofstream records(base + ".dir", std::ios::binary);
    std::ofstream ext(base + ".ext", std::ios::binary);
    records << EncodeWwivDirHeader(static_cast<std::uint32_t>(shape.filesPerArea), 0);
    for (int f = 0; f < shape.filesPerArea; ++f) {
      const std::int32_t before = nextExtended;
      const FixtureFile file = MadeUpFile(a, f, nextExtended);
      WwivFixtureFile rec;
      rec.fileName = file.fileName;
      rec.description = PlainDescription(file).substr(0, 58);
      rec.downloads = static_cast<std::uint16_t>(file.cts);
      rec.bytes = std::uint32_t{file.blocks} * 128;
      rec.uploadTime = static_cast<std::uint32_t>(NoonUtc(file.dateNumber));
      rec.mask = file.status & 0x02 ? 0x0080 : 0;
      if (nextExtended != before) rec.extended = ExtendedText(MadeUpExtended(before), '\r');
      records << EncodeWwivFileRecord(rec);
      if (!rec.extended.empty()) ext << EncodeWwivExtended(rec);
    }
  }
  WriteFileBytes(dir + "/.complete", "\n");
  return dir;
}

// One SysOp scan of every file in-process; returns its seconds.
double ScanOnce(Kind kind, const std::string& dir, const std::string& dataDir) {
  FakePlatform fake(dir);
  fake.Services().headless = true;
  Door door(fake.Services());
  ComStartup(door.serial, fake.Services());
  // Both paths relative to the door's folder, the board's: the configuration's room is short.
  door.config.BbsPath = "";
  door.config.ListingPath = "NEWFILES-BENCH.TXT";
  door.state.DataPath = dataDir;
  door.state.Today = "06/20/24";
  door.state.SysOpMode = true;
  std::unique_ptr<tovran::Board> board;
  switch (kind) {
    case Kind::kEnigma:
      board = MakeEnigmaBoard(door);
      break;
    case Kind::kWwiv:
      board = MakeWwivBoard(door);
      break;
    case Kind::kRenegade:
      board = std::make_unique<RenegadeBoard>(door);
      break;
  }
  door.board = board.get();
  const auto start = std::chrono::steady_clock::now();
  AreaScan(door);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Measured {
  double seconds = -1;
  long peakKb = 0;
};

// The scan in a child process, so that each has its own peak memory.
Measured InChild(Kind kind, const std::string& dir, const std::string& dataDir) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    double seconds = -1;
    try {
      seconds = ScanOnce(kind, dir, dataDir);
    } catch (const IoStop& stop) {
      std::fprintf(stderr, "  %s: %s (%s)\n", KindName(kind), stop.what.c_str(), stop.hint.c_str());
    } catch (...) {
      std::fprintf(stderr, "  %s: the scan ended early\n", KindName(kind));
    }
    ssize_t written = ::write(fds[1], &seconds, sizeof seconds);
    ::_exit(written == sizeof seconds ? 0 : 1);
  }
  ::close(fds[1]);
  Measured m;
  if (::read(fds[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds) m.seconds = -1;
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  m.peakKb = usage.ru_maxrss;
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

void CompareBoardKinds(const std::string& cacheRoot, int runs) {
  // The listing's local days are the same in every zone for files uploaded at noon UTC.
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  for (BoardShape shape : {BoardShape{100, 1000}, BoardShape{1000, 1000}}) {
    const auto made = std::chrono::steady_clock::now();
    const Board renegade = EnsureBoard(cacheRoot, shape);
    const std::string enigma = EnsureEnigma(cacheRoot, shape);
    const std::string wwiv = EnsureWwiv(cacheRoot, shape);
    std::printf("Board kinds, %lld files (boards ready in %.1f s):\n",
                static_cast<long long>(renegade.files),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
    struct Row {
      Kind kind;
      std::string dir, data;
      double goal;
    };
    const Row rows[] = {{Kind::kRenegade, renegade.dir, "RG\\DATA\\", 0},
                        {Kind::kEnigma, enigma, "", 2.0},
                        {Kind::kWwiv, wwiv, "", 1.3}};
    std::vector<double> seconds[3], ratio[3];
    long peak[3] = {0, 0, 0};
    for (int run = 0; run < runs; ++run) {
      double base = 0;
      for (int k = 0; k < 3; ++k) {
        const Measured m = InChild(rows[k].kind, rows[k].dir, rows[k].data);
        if (m.seconds < 0) {
          std::printf("  %s: the scan failed\n", KindName(rows[k].kind));
          return;
        }
        if (k == 0) base = m.seconds;
        seconds[k].push_back(m.seconds);
        ratio[k].push_back(m.seconds / base);
        peak[k] = std::max(peak[k], m.peakKb);
      }
    }
    for (int k = 0; k < 3; ++k) {
      std::printf("  %-9s median %.3f s   peak %ld kB", KindName(rows[k].kind), Median(seconds[k]),
                  peak[k]);
      if (rows[k].goal > 0)
        std::printf("   ratio to Renegade median %.2f (goal <= %.1f)", Median(ratio[k]),
                    rows[k].goal);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
}

}  // namespace tovran::bench
