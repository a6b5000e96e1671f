// The in-process expanded memory: pages held per handle, a four-page frame whose physical
// pages show whichever logical page was mapped there, and one saved map per handle.
#include "emulated/ems_emulated.h"

namespace tovran {
namespace {

constexpr std::size_t kMaxHandles = 255;

}  // namespace

EmulatedEms::EmulatedEms(std::uint16_t totalPages, std::uint16_t frameSegment)
    : total_(totalPages), frameSegment_(frameSegment), unmapped_(kEmsPhysicalPages) {}

std::uint16_t EmulatedEms::FreePageCount() const {
  std::size_t used = 0;
  for (const auto& [id, h] : handles_) used += h.pages.size();
  return static_cast<std::uint16_t>(total_ - used);
}

std::uint8_t EmulatedEms::AllocatePages(std::uint16_t count, std::uint16_t& handle) {
  handle = 0;
  if (count == 0) return kEmsZeroPages;
  if (count > total_) return kEmsNotEnoughPagesTotal;
  if (count > FreePageCount()) return kEmsNotEnoughPagesFree;
  if (handles_.size() >= kMaxHandles) return kEmsNoHandles;
  while (handles_.count(nextHandle_) != 0 || nextHandle_ == 0) ++nextHandle_;
  Handle& h = handles_[nextHandle_];
  for (std::uint16_t i = 0; i < count; ++i) h.pages.push_back(std::make_unique<Page>());
  handle = nextHandle_++;
  return kEmsOk;
}

std::uint8_t EmulatedEms::PageFrameSegment(std::uint16_t& segment) {
  segment = frameSegment_;
  return kEmsOk;
}

std::uint8_t EmulatedEms::MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                                  std::uint8_t physicalPage) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kEmsInvalidHandle;
  if (physicalPage >= kEmsPhysicalPages) return kEmsPhysicalPageRange;
  if (logicalPage >= it->second.pages.size()) return kEmsLogicalPageRange;
  frame_[physicalPage] = {handle, logicalPage, true};
  return kEmsOk;
}

std::uint8_t* EmulatedEms::PhysicalPage(std::uint8_t physicalPage) {
  if (physicalPage >= kEmsPhysicalPages) return nullptr;
  const Mapping& m = frame_[physicalPage];
  if (m.mapped) {
    auto it = handles_.find(m.handle);
    if (it != handles_.end()) return it->second.pages[m.logicalPage]->data();
  }
  return unmapped_[physicalPage].data();
}

std::uint8_t EmulatedEms::SavePageMap(std::uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kEmsInvalidHandle;
  if (it->second.savedMap) return kEmsMapAlreadySaved;
  it->second.savedMap = frame_;
  return kEmsOk;
}

std::uint8_t EmulatedEms::RestorePageMap(std::uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kEmsInvalidHandle;
  if (!it->second.savedMap) return kEmsNoSavedMap;
  frame_ = *it->second.savedMap;
  it->second.savedMap.reset();
  return kEmsOk;
}

std::uint8_t EmulatedEms::FreePages(std::uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kEmsInvalidHandle;
  // A driver keeps the pages of a handle whose saved map was never restored.
  if (it->second.savedMap) return kEmsSaveAreaInUse;
  for (Mapping& m : frame_) {
    if (m.mapped && m.handle == handle) m.mapped = false;
  }
  handles_.erase(it);
  return kEmsOk;
}

}  // namespace tovran
