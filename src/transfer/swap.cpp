// The swap layer: reserving room for the door's memory image, moving it out through one
// mapped EMS page or in blocks to the swap file, running the child, and moving it back.
#include "transfer/swap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/ems.h"
#include "run/door_files.h"
#include "util/ascii.h"

namespace tovran {
namespace {

static_assert(std::is_trivially_copyable_v<DoorState>, "the door's state moves as plain bytes");
static_assert(std::is_trivially_copyable_v<DoorConfig>, "the configuration moves as plain bytes");

// The pieces of the image in their order.
std::vector<SwapRegion> ImageRegions(Door& door) {
  std::vector<SwapRegion> regions{{&door.state, sizeof(DoorState)},
                                  {&door.config, sizeof(DoorConfig)}};
  regions.insert(regions.end(), door.swap.regions.begin(), door.swap.regions.end());
  return regions;
}

void GatherImage(Door& door) {
  std::vector<std::uint8_t>& arena = door.swap.arena;
  arena.assign(static_cast<std::size_t>(door.swap.SavedBytes), 0);
  std::size_t at = 0;
  for (const SwapRegion& r : ImageRegions(door)) {
    std::memcpy(arena.data() + at, r.data, r.size);
    at += r.size;
  }
}

void FreeArena(Door& door) {
  std::vector<std::uint8_t>().swap(door.swap.arena);
}

// While the child runs the image is nowhere in the door's memory: the records are blanked and
// the arena given back, as DOS would hand their memory to the child.
void ReleaseImage(Door& door) {
  for (const SwapRegion& r : ImageRegions(door)) std::memset(r.data, 0, r.size);
  FreeArena(door);
}

void ScatterImage(Door& door) {
  const std::vector<std::uint8_t>& arena = door.swap.arena;
  std::size_t at = 0;
  for (const SwapRegion& r : ImageRegions(door)) {
    std::memcpy(r.data, arena.data() + at, r.size);
    at += r.size;
  }
  FreeArena(door);
}

// The program ends on the spot. The swap layer's own state is not part of the image, so what
// it reserved is still given back: the swap file holds the caller's records.
[[noreturn]] void LostImage(Door& door, int exitCode) {
  SwapRelease(door);
  throw ProgramEnd{exitCode, true};
}

enum class EmsCopy { kOut, kIn };

// Moves the arena out to the handle's pages or back in from them, one page at a time through
// physical page 0, with the page map saved around the walk. False when a page could not be
// mapped; the map is put back first even then: a driver keeps the pages of a handle with a
// saved map, and they could not be given back.
bool CopyThroughEms(Door& door, EmsCopy direction) {
  SwapState& swap = door.swap;
  Ems& ems = *door.platform.ems;
  ems.SavePageMap(swap.EmsHandle);
  std::size_t counter = static_cast<std::size_t>(swap.SavedBytes);
  std::size_t at = 0;
  for (std::uint16_t page = 0; counter > 0; ++page) {
    if (ems.MapPage(swap.EmsHandle, page, 0) != kEmsOk) {
      ems.RestorePageMap(swap.EmsHandle);
      return false;
    }
    std::size_t n = std::min(kEmsPageSize, counter);
    std::uint8_t* arena = swap.arena.data() + at;
    if (direction == EmsCopy::kOut) {
      std::memcpy(ems.PhysicalPage(0), arena, n);
    } else {
      std::memcpy(arena, ems.PhysicalPage(0), n);
    }
    counter -= n;
    at += kEmsPageSize;
  }
  ems.RestorePageMap(swap.EmsHandle);
  return true;
}

bool SaveToEms(Door& door) {
  return CopyThroughEms(door, EmsCopy::kOut);
}

void RestoreFromEms(Door& door) {
  if (!CopyThroughEms(door, EmsCopy::kIn)) LostImage(door, kExitEmsLost);
}

bool SaveToFile(Door& door) {
  SwapState& swap = door.swap;
  Files& files = *door.platform.files;
  if (files.Seek(swap.SwapFileHandle, 0) != kDosOk) return false;
  std::size_t counter = static_cast<std::size_t>(swap.SavedBytes);
  std::size_t at = 0;
  while (counter > 0) {
    std::size_t n = std::min(kSwapFileBlock, counter);
    if (files.Write(swap.SwapFileHandle, swap.arena.data() + at, n) != kDosOk) return false;
    counter -= n;
    at += n;
  }
  // DOS needs a closed duplicate handle before the data is on disk; the host's file service
  // hands every write to the system at once, where the read-back finds it.
  return true;
}

void RestoreFromFile(Door& door) {
  SwapState& swap = door.swap;
  Files& files = *door.platform.files;
  if (files.Seek(swap.SwapFileHandle, 0) != kDosOk) LostImage(door, kExitSwapFileLost);
  std::size_t counter = static_cast<std::size_t>(swap.SavedBytes);
  std::size_t at = 0;
  while (counter > 0) {
    std::size_t n = std::min(kSwapFileBlock, counter);
    std::size_t got = 0;
    if (files.Read(swap.SwapFileHandle, swap.arena.data() + at, n, got) != kDosOk || got != n)
      LostImage(door, kExitSwapFileLost);
    counter -= n;
    at += n;
  }
}

bool ReserveEms(Door& door) {
  SwapState& swap = door.swap;
  Ems* ems = door.platform.ems;
  if (!swap.PreferEms || !ems || !ems->DevicePresent()) return false;
  std::int64_t pages = (static_cast<std::int64_t>(swap.SavedBytes) + kEmsPageSize - 1) /
                       static_cast<std::int64_t>(kEmsPageSize);
  if (pages > 0xFFFF) return false;
  std::uint16_t handle = 0;
  if (ems->AllocatePages(static_cast<std::uint16_t>(pages), handle) != kEmsOk) return false;
  swap.EmsHandle = handle;
  swap.EmsReserved = true;
  std::uint16_t segment = 0;
  if (ems->PageFrameSegment(segment) != kEmsOk) segment = 0;
  swap.EmsFrameSegment = segment;
  if (segment != 0) return true;
  // Without a page frame the pages cannot be reached: give them back and use the disk.
  ems->FreePages(handle);
  swap.EmsReserved = false;
  return false;
}

bool CreateSwapFile(Door& door, std::string_view name) {
  SwapState& swap = door.swap;
  if (name.empty() || !door.platform.exec) return false;
  swap.SwapFileName = name;
  char drive = (name.size() >= 2 && name[1] == ':') ? AsciiUpper(name[0])
                                                    : door.platform.exec->CurrentDrive();
  if (drive < 'A' || drive > 'Z') return false;
  if (door.platform.exec->FreeSpace(drive - 'A' + 1) <= swap.SavedBytes) return false;
  Files& files = *door.platform.files;
  // The file holds the door's memory, the caller's record among it: a file of that name left
  // behind (or a link planted in its place) is removed, never opened or followed, and the new
  // one is created only where nothing else stands.
  // What could not be removed, CreateNew refuses; a name of the BBS's file, or of a file with
  // other names, is not the door's to take away and stops the run.
  if (files.Erase(name) == kDosAccessDenied) {
    if (std::string why = files.NotOwnReason(); !why.empty())
      throw IoStop{DosNumber(kDosAccessDenied), std::string(name), NotOwnHint(why)};
  }
  FileHandle handle = kNoFile;
  if (files.CreateNew(name, handle) != kDosOk) return false;
  // Hiding the file only keeps it out of listings; a file that stays visible works the same.
  IgnoreError(files.SetAttributes(name, kAttrHidden | kAttrSystem));
  swap.SwapFileHandle = handle;
  swap.SwapFileOpen = true;
  return true;
}

}  // namespace

void SwapAddRegion(Door& door, void* data, std::size_t size) {
  if (data && size > 0) door.swap.regions.push_back({data, size});
}

std::int64_t SwapImageSize(const Door& door) {
  std::int64_t size = static_cast<std::int64_t>(sizeof(DoorState) + sizeof(DoorConfig));
  for (const SwapRegion& r : door.swap.regions) size += static_cast<std::int64_t>(r.size);
  return size;
}

bool SwapSetup(Door& door, std::string_view name) {
  SwapState& swap = door.swap;
  if (swap.EmsReserved || swap.SwapFileOpen) return false;
  std::int64_t size = SwapImageSize(door);
  if (size > INT32_MAX) return false;
  swap.SavedBytes = static_cast<std::int32_t>(size);
  if (swap.SavedBytes <= 0) return false;
  if (ReserveEms(door)) return true;
  return CreateSwapFile(door, name);
}

std::uint16_t SwapAndRun(Door& door, std::string_view program, std::string_view arguments,
                         ChildStdio stdio, const std::vector<std::string>& ownPaths,
                         const std::string& bareName) {
  SwapState& swap = door.swap;
  DosExec& exec = *door.platform.exec;
  // What the child needs is copied out of the image before the image goes.
  const std::string path(program.substr(0, kProgramPathMax));
  const std::string tail(arguments.substr(0, kCommandTailMax));
  if (!swap.EmsReserved && !swap.SwapFileOpen) return 1;

  GatherImage(door);
  bool saved = swap.EmsReserved ? SaveToEms(door) : SaveToFile(door);
  if (!saved) {
    FreeArena(door);
    return 1;
  }
  const std::uint32_t block = exec.MemoryBlockParagraphs();
  if (exec.ResizeMemory(kResidentParagraphs) != DosNumber(kDosOk)) {
    // Nothing was given away: the image is still where it was.
    FreeArena(door);
    return 1;
  }
  ReleaseImage(door);

  const std::uint16_t result =
      static_cast<std::uint16_t>(exec.Execute(path, tail, stdio, ownPaths, bareName));

  if (exec.ResizeMemory(block) != DosNumber(kDosOk)) LostImage(door, kExitBlockLost);
  swap.arena.assign(static_cast<std::size_t>(swap.SavedBytes), 0);
  if (swap.EmsReserved) {
    RestoreFromEms(door);
  } else {
    RestoreFromFile(door);
  }
  ScatterImage(door);
  return result;
}

void SwapRelease(Door& door) {
  SwapState& swap = door.swap;
  if (swap.EmsReserved) {
    if (door.platform.ems) door.platform.ems->FreePages(swap.EmsHandle);
    swap.EmsReserved = false;
  } else if (swap.SwapFileOpen) {
    Files& files = *door.platform.files;
    // The image is no longer needed: whatever of the file cannot be given back is left.
    CloseQuietly(files, swap.SwapFileHandle);
    IgnoreError(files.SetAttributes(swap.SwapFileName.View(), kAttrNormal));
    IgnoreError(files.Erase(swap.SwapFileName.View()));
    swap.SwapFileOpen = false;
  }
  FreeArena(door);
}

}  // namespace tovran
