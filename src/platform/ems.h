// Expanded memory as the door uses it: the "EMMXXXX0" device, pages of 16 KB allocated under a
// handle and seen one at a time through the page frame. Every call answers with the status
// an EMS driver puts in AH: 0 for success, otherwise one of the codes below; a call that
// fails leaves the pages, the handles and the frame as they were.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovran {

constexpr std::size_t kEmsPageSize = 16384;
constexpr int kEmsPhysicalPages = 4;

enum EmsStatus : std::uint8_t {
  kEmsOk = 0x00,
  kEmsInternalError = 0x80,
  kEmsInvalidHandle = 0x83,
  kEmsSaveAreaInUse = 0x86,  // the handle still has a saved map
  kEmsNoHandles = 0x85,
  kEmsNotEnoughPagesTotal = 0x87,
  kEmsNotEnoughPagesFree = 0x88,
  kEmsZeroPages = 0x89,
  kEmsLogicalPageRange = 0x8A,
  kEmsPhysicalPageRange = 0x8B,
  kEmsMapAlreadySaved = 0x8D,
  kEmsNoSavedMap = 0x8E,
};

class Ems {
 public:
  virtual ~Ems() = default;
  // The device "EMMXXXX0" can be opened: a driver is installed. False when it cannot.
  virtual bool DevicePresent() = 0;
  // 43h. On failure handle is 0.
  virtual std::uint8_t AllocatePages(std::uint16_t count, std::uint16_t& handle) = 0;
  // 41h. On failure segment is 0.
  virtual std::uint8_t PageFrameSegment(std::uint16_t& segment) = 0;
  // 44h. Makes a logical page of the handle visible at a physical page of the frame.
  virtual std::uint8_t MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                               std::uint8_t physicalPage) = 0;
  // The 16 KB that a physical page of the frame shows now; null for a page outside the frame.
  virtual std::uint8_t* PhysicalPage(std::uint8_t physicalPage) = 0;
  // 47h. kEmsMapAlreadySaved when the handle holds a saved map already.
  virtual std::uint8_t SavePageMap(std::uint16_t handle) = 0;
  // 48h. kEmsNoSavedMap when the handle holds none.
  virtual std::uint8_t RestorePageMap(std::uint16_t handle) = 0;
  // 45h. kEmsSaveAreaInUse while the handle's map is saved; the pages then stay.
  virtual std::uint8_t FreePages(std::uint16_t handle) = 0;
};

}  // namespace tovran
