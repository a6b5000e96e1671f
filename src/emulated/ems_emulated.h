// Expanded memory emulated inside the process, present only when a setting asks for it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ems.h"

namespace tovran {

// The most pages the emulation is set up with: 32 MB, the most an EMS 4.0 driver manages.
constexpr std::uint16_t kMaxEmulatedPages = 2048;

class EmulatedEms : public Ems {
 public:
  explicit EmulatedEms(std::uint16_t totalPages, std::uint16_t frameSegment = 0xD000);

  bool DevicePresent() override { return true; }
  std::uint8_t AllocatePages(std::uint16_t count, std::uint16_t& handle) override;
  std::uint8_t PageFrameSegment(std::uint16_t& segment) override;
  std::uint8_t MapPage(std::uint16_t handle, std::uint16_t logicalPage,
                       std::uint8_t physicalPage) override;
  std::uint8_t* PhysicalPage(std::uint8_t physicalPage) override;
  std::uint8_t SavePageMap(std::uint16_t handle) override;
  std::uint8_t RestorePageMap(std::uint16_t handle) override;
  std::uint8_t FreePages(std::uint16_t handle) override;

  std::uint16_t TotalPages() const { return total_; }
  std::uint16_t FreePageCount() const;
  std::size_t OpenHandles() const { return handles_.size(); }

 private:
  using Page = std::array<std::uint8_t, kEmsPageSize>;
  struct Mapping {
    std::uint16_t handle = 0;
    std::uint16_t logicalPage = 0;
    bool mapped = false;
  };
  using FrameMap = std::array<Mapping, kEmsPhysicalPages>;
  struct Handle {
    std::vector<std::unique_ptr<Page>> pages;
    std::optional<FrameMap> savedMap;
  };

  std::uint16_t total_;
  std::uint16_t frameSegment_;
  std::uint16_t nextHandle_ = 1;
  std::map<std::uint16_t, Handle> handles_;
  FrameMap frame_{};
  // What an unmapped physical page shows.
  std::vector<Page> unmapped_;
};

}  // namespace tovran
