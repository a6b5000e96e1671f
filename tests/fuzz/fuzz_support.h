// What the fuzz targets share: the entry point libFuzzer calls, the check that makes a broken
// rule a crash, and a small board held in memory with a door on the fake platform around it.
// Built with clang's libFuzzer by `make fuzz`; the normal build replays the seed corpus through
// the same functions (fuzz_replay_test.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/bbs_fixture.h"
#include "board/fixture_text.h"
#include "run/context.h"
#include "support/fake_platform.h"
#include "support/memory_files.h"

namespace tovran::fuzz {

using FuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);

// A rule the input broke. Under libFuzzer it aborts (a crash with the input saved); the
// replay test turns it into a test failure.
struct RuleBroken : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void SetReplayMode(bool replay);
[[noreturn]] void Broken(const std::string& what);
inline void Check(bool ok, const char* what) {
  if (!ok) Broken(what);
}

// The targets, each a whole round on one input.
int FuzzConfigFiles(const std::uint8_t* data, std::size_t size);
int FuzzAreaScan(const std::uint8_t* data, std::size_t size);
int FuzzCheckAcs(const std::uint8_t* data, std::size_t size);
int FuzzCallerFiles(const std::uint8_t* data, std::size_t size);
int FuzzKeyDecoding(const std::uint8_t* data, std::size_t size);
int FuzzCallerRun(const std::uint8_t* data, std::size_t size);
int FuzzCallerKeys(const std::uint8_t* data, std::size_t size);
int FuzzTelnet(const std::uint8_t* data, std::size_t size);

// Pieces of an input, taken from the front.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data), size) {}
  std::uint8_t Byte() {
    if (data_.empty()) return 0;
    auto b = static_cast<std::uint8_t>(data_.front());
    data_.remove_prefix(1);
    return b;
  }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  // Up to max bytes, the length given by the next byte or word.
  std::string Bytes(std::size_t max) {
    std::size_t n = max > 255 ? Word() : Byte();
    n = std::min({n, max, data_.size()});
    std::string out(data_.substr(0, n));
    data_.remove_prefix(n);
    return out;
  }
  // Up to the next separator byte 0xFF (or the end), at most max bytes kept.
  std::string Piece(std::size_t max) {
    std::size_t end = data_.find('\xff');
    std::string_view piece = data_.substr(0, end);
    data_.remove_prefix(end == std::string_view::npos ? data_.size() : end + 1);
    return std::string(piece.substr(0, max));
  }
  std::string Rest() {
    std::string out(data_);
    data_ = {};
    return out;
  }
  bool Empty() const { return data_.empty(); }

 private:
  std::string_view data_;
};

// The board: renegade.dat in RG\, its data in RG\DATA\, the caller JOHN SMITH at users.dat
// record 1 on COM1, two areas with files and one extended description, one archiver and one
// protocol, the listing NEWFILES.TXT and the archive NEWFILES.ZIP in the door's directory.
testing::FixtureSet SmallBoard();
// Puts a fixture's files into memory as the fixture writer puts them on disk.
void PutFixture(testing::MemoryFiles& files, const testing::FixtureSet& set);

// A door on the fake platform with its files in memory.
struct MemoryDoor {
  explicit MemoryDoor(std::vector<std::string> args = {});
  testing::FakePlatform fake{"."};
  testing::MemoryFiles files;
  std::unique_ptr<Door> door;
  // The files as they were before the run.
  std::map<std::string, std::string> before;
  void Snapshot() { before = files.files; }
  // Every file that was there before is there still, byte for byte.
  bool BoardUnchanged() const;
  // Runs the program; the exit code.
  int Run();
};

// Every line of a text, split at CR LF, is at most 80 characters.
bool LinesWithin80(std::string_view text);

}  // namespace tovran::fuzz

// The entry point of a target when built for libFuzzer.
#ifdef TOVRAN_LIBFUZZER
#define TOVRAN_FUZZ_TARGET(function)                                                  \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return tovran::fuzz::function(data, size);                                        \
  }
#else
#define TOVRAN_FUZZ_TARGET(function)
#endif
