// The swap layer of the child runner: the door's memory image goes to expanded memory or to
// the swap file while a child runs in the memory so freed, and comes back afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_exec.h"
#include "run/context.h"

namespace tovran {

constexpr std::string_view kSwapFileName = "SWAP.$$$";
constexpr std::size_t kCommandTailMax = 126;
constexpr std::size_t kProgramPathMax = 63;
constexpr std::size_t kSwapFileBlock = 32768;
// The part of the door that stays in memory while a child runs, in 16-byte paragraphs.
constexpr std::uint32_t kResidentParagraphs = 0x0800;

// The exits of a lost image: the memory block could not be grown back, or the image could not
// be read back from the swap file or from expanded memory.
constexpr int kExitBlockLost = 255;
constexpr int kExitSwapFileLost = 254;
constexpr int kExitEmsLost = 253;

// Adds a piece of memory to the image, after the door's state and configuration records.
void SwapAddRegion(Door& door, void* data, std::size_t size);
// The size of the image in bytes.
std::int64_t SwapImageSize(const Door& door);

// Reserves expanded memory pages, or else creates the swap file name, for the image.
// True when one of them is ready.
bool SwapSetup(Door& door, std::string_view name);
// Saves the image, runs the program with the image out of memory and brings it back.
// 0: the child ran; a DOS error code: it could not be started; 1: the image could not be
// saved or the memory block not shrunk (the door is intact). A lost image ends the program.
std::uint16_t SwapAndRun(Door& door, std::string_view program, std::string_view arguments,
                         ChildStdio stdio, const std::vector<std::string>& ownPaths = {},
                         const std::string& bareName = {});
// Frees what SwapSetup reserved.
void SwapRelease(Door& door);

}  // namespace tovran
