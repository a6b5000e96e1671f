// The expanded memory with injected failures.
#include "support/fault_ems.h"

namespace tovran::testing {

std::uint8_t FaultEms::AllocatePages(std::uint16_t count, std::uint16_t& handle) {
  // A request a driver refuses for what it asks (no pages, more than there are) keeps its own
  // answer; any other finds no page free.
  if (failAllocation && count != 0 && count <= TotalPages()) {
    handle = 0;
    return kEmsNotEnoughPagesFree;
  }
  return EmulatedEms::AllocatePages(count, handle);
}

std::uint8_t FaultEms::PageFrameSegment(std::uint16_t& segment) {
  if (noFrame) {
    segment = 0;
    return kEmsInternalError;
  }
  return EmulatedEms::PageFrameSegment(segment);
}

std::uint8_t FaultEms::MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                               std::uint8_t physicalPage) {
  if (failMapAfter == 0) return kEmsInternalError;
  const std::uint8_t status = EmulatedEms::MapPage(handle, logicalPage, physicalPage);
  // Only a mapping that took place counts towards the ones that succeed.
  if (status == kEmsOk && failMapAfter > 0) --failMapAfter;
  return status;
}

}  // namespace tovran::testing
