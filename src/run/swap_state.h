// The state of the child runner's swap layer: what is reserved for the door's memory image
// while a child runs, and the arena the image moves through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "util/counted_string.h"

namespace tovran {

// A piece of the door's memory that leaves with the image while a child runs.
struct SwapRegion {
  void* data = nullptr;
  std::size_t size = 0;
};

struct SwapState {
  bool PreferEms = true;
  std::int32_t SavedBytes = 0;
  bool EmsReserved = false;
  bool SwapFileOpen = false;
  std::uint16_t EmsHandle = 0;
  std::uint16_t EmsFrameSegment = 0;
  CountedString<80> SwapFileName;
  FileHandle SwapFileHandle = kNoFile;

  // The image in one contiguous buffer: the door's state and configuration records, then the
  // added regions. It holds the image only while it is written out and read back.
  std::vector<std::uint8_t> arena;
  std::vector<SwapRegion> regions;  // added to the image after the door's records
  bool startedUp = false;           // the exit action is registered
  bool cutNoticeShown = false;      // the console was told once that a command line was cut
};

}  // namespace tovran
