// The expanded memory's injected failures: each fails what it names and nothing else.
#include "support/fault_ems.h"

#include <gtest/gtest.h>

namespace tovran::testing {
namespace {

TEST(FaultEms, NoPageFreeFailsOnlyWhatADriverWouldGrant) {
  FaultEms ems(10);
  std::uint16_t a = 0, c = 7;
  ASSERT_EQ(ems.AllocatePages(6, a), kEmsOk);
  ems.failAllocation = true;
  EXPECT_EQ(ems.AllocatePages(1, c), kEmsNotEnoughPagesFree);
  EXPECT_EQ(c, 0);
  // What a driver refuses for the request itself keeps its own answer.
  EXPECT_EQ(ems.AllocatePages(0, c), kEmsZeroPages);
  EXPECT_EQ(ems.AllocatePages(11, c), kEmsNotEnoughPagesTotal);
  EXPECT_EQ(ems.OpenHandles(), 1u);
  EXPECT_EQ(ems.FreePageCount(), 4);
  ems.failAllocation = false;
  EXPECT_EQ(ems.AllocatePages(4, c), kEmsOk);
}

TEST(FaultEms, NoFrameAndMappingsThatStopPartWay) {
  FaultEms ems(4);
  std::uint16_t h = 0, segment = 1;
  ASSERT_EQ(ems.AllocatePages(2, h), kEmsOk);
  ems.noFrame = true;
  EXPECT_NE(ems.PageFrameSegment(segment), kEmsOk);
  EXPECT_EQ(segment, 0);
  ems.noFrame = false;
  ASSERT_EQ(ems.PageFrameSegment(segment), kEmsOk);
  EXPECT_EQ(segment, 0xD000);

  ems.failMapAfter = 2;
  // A mapping the driver refuses anyway does not count towards the two.
  EXPECT_EQ(ems.MapPage(h, 2, 0), kEmsLogicalPageRange);
  EXPECT_EQ(ems.MapPage(h, 0, 0), kEmsOk);
  ems.PhysicalPage(0)[0] = 'x';
  EXPECT_EQ(ems.MapPage(h, 1, 1), kEmsOk);
  EXPECT_NE(ems.MapPage(h, 0, 1), kEmsOk);
  EXPECT_NE(ems.MapPage(h, 1, 0), kEmsOk);
  // The failed mappings left the frame as it was.
  EXPECT_EQ(ems.PhysicalPage(0)[0], 'x');
}

}  // namespace
}  // namespace tovran::testing
