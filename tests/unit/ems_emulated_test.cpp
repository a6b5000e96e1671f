// The emulated expanded memory: allocation, the page frame, mapping, the saved map and the
// setting that makes it present.
#include "emulated/ems_emulated.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

namespace tovran {
namespace {

// Ten pages in all, and the free count runs 10, 4, 0, 6: a takes six, b the last four, and freeing
// a gives its six back while b stays open.
TEST(EmulatedEms, AllocationAnswersAsADriverDoes) {
  EmulatedEms ems(10);
  std::uint16_t a = 0, b = 0;
  EXPECT_EQ(ems.AllocatePages(0, a), kEmsZeroPages);
  // Eleven pages exceed the whole memory, so the answer differs from the one below, where five
  // would fit the total of ten but not the four still free.
  EXPECT_EQ(ems.AllocatePages(11, a), kEmsNotEnoughPagesTotal);
  ASSERT_EQ(ems.AllocatePages(6, a), kEmsOk);
  EXPECT_EQ(ems.FreePageCount(), 4);
  EXPECT_EQ(ems.AllocatePages(5, b), kEmsNotEnoughPagesFree);
  ASSERT_EQ(ems.AllocatePages(4, b), kEmsOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(ems.FreePageCount(), 0);
  EXPECT_EQ(ems.FreePages(a), kEmsOk);
  EXPECT_EQ(ems.FreePages(a), kEmsInvalidHandle);
  EXPECT_EQ(ems.FreePageCount(), 6);
  EXPECT_EQ(ems.OpenHandles(), 1u);
}

TEST(EmulatedEms, PhysicalPageShowsTheMappedLogicalPage) {
  EmulatedEms ems(8);
  std::uint16_t h = 0, segment = 0;
  ASSERT_EQ(ems.AllocatePages(3, h), kEmsOk);
  ASSERT_EQ(ems.PageFrameSegment(segment), kEmsOk);
  EXPECT_EQ(segment, 0xD000);
  for (std::uint16_t page = 0; page < 3; ++page) {
    ASSERT_EQ(ems.MapPage(h, page, 0), kEmsOk);
    std::memset(ems.PhysicalPage(0), 'a' + page, kEmsPageSize);
  }
  // The pages were filled through physical page 0 and are read back through 2: the bytes belong to
  // the logical page, not to the window it was seen in.
  for (std::uint16_t page = 0; page < 3; ++page) {
    ASSERT_EQ(ems.MapPage(h, page, 2), kEmsOk);
    EXPECT_EQ(ems.PhysicalPage(2)[0], 'a' + page);
    EXPECT_EQ(ems.PhysicalPage(2)[kEmsPageSize - 1], 'a' + page);
  }
  // Both ranges are tried at their first value outside: the handle owns logical pages 0 to 2, and
  // the frame has physical pages 0 to 3.
  EXPECT_EQ(ems.MapPage(h, 3, 0), kEmsLogicalPageRange);
  EXPECT_EQ(ems.MapPage(h, 0, 4), kEmsPhysicalPageRange);
  EXPECT_EQ(ems.MapPage(h + 1, 0, 0), kEmsInvalidHandle);
  EXPECT_EQ(ems.PhysicalPage(4), nullptr);
}

TEST(EmulatedEms, SavedMapComesBackAndHoldsThePages) {
  EmulatedEms ems(4);
  std::uint16_t h = 0;
  ASSERT_EQ(ems.AllocatePages(2, h), kEmsOk);
  ASSERT_EQ(ems.MapPage(h, 1, 0), kEmsOk);
  ems.PhysicalPage(0)[0] = 'x';
  EXPECT_EQ(ems.RestorePageMap(h), kEmsNoSavedMap);
  ASSERT_EQ(ems.SavePageMap(h), kEmsOk);
  EXPECT_EQ(ems.SavePageMap(h), kEmsMapAlreadySaved);
  ASSERT_EQ(ems.MapPage(h, 0, 0), kEmsOk);
  EXPECT_NE(ems.PhysicalPage(0)[0], 'x');
  // A handle whose map is still saved keeps its pages.
  EXPECT_EQ(ems.FreePages(h), kEmsSaveAreaInUse);
  // Restoring also uses up the saved map, which is what lets the FreePages below succeed.
  ASSERT_EQ(ems.RestorePageMap(h), kEmsOk);
  EXPECT_EQ(ems.PhysicalPage(0)[0], 'x');
  EXPECT_EQ(ems.FreePages(h), kEmsOk);
  EXPECT_EQ(ems.OpenHandles(), 0u);
}

}  // namespace
}  // namespace tovran
