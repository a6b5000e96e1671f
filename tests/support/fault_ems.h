// The emulated expanded memory with failures to order, so every EMS path of the door can be
// driven: no free page, no page frame, a mapping that fails part way through.
#pragma once

#include <cstdint>

#include "emulated/ems_emulated.h"

namespace tovran::testing {

class FaultEms : public EmulatedEms {
 public:
  using EmulatedEms::EmulatedEms;

  bool failAllocation = false;  // every allocation fails as if no page were free
  bool noFrame = false;         // the page frame is reported as segment 0
  int failMapAfter = -1;        // this many more mappings succeed, then every one fails

  std::uint8_t AllocatePages(std::uint16_t count, std::uint16_t& handle) override;
  std::uint8_t PageFrameSegment(std::uint16_t& segment) override;
  std::uint8_t MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                       std::uint8_t physicalPage) override;
};

}  // namespace tovran::testing
