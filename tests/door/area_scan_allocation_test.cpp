// The scan allocates nothing for each record it reads: a board ten times as large costs the
// same number of allocations. Counted by replacing the global allocation functions of this
// test program; they count only while a test asks them to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "door/listing_fixture.h"
#include "listing/area_scan.h"

// The replacements below pair malloc with free themselves, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool counting = false;
std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
// The nothrow forms too (std::stable_sort's buffer comes through them): every allocation of
// the program and its frees then go through malloc and free alike.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace tovran {
namespace {

using namespace tovran::testing;

BbsFixture AreaOf(int files) {
  BbsFixture bbs;
  bbs.dataDirectory = "DATA\\";
  FixtureArea area{"|09Many ^3files", "MANY"};
  std::vector<FixtureFile> list;
  for (int i = 0; i < files; ++i) {
    FixtureFile f{"F" + std::to_string(i) + ".ZIP", "|14File ^5number " + std::to_string(i),
                  static_cast<std::int16_t>(i % 40), 8, k061524};
    if (i % 10 == 0) f.extendedIndex = i / 10;
    if (i % 97 == 0) f.status = 0x02;
    list.push_back(f);
  }
  area.files = list;
  area.scanFlags = std::string("\x01", 1);
  bbs.areas = {area, area};
  bbs.areas[1].fileName = "MORE";
  for (int e = 0; e <= files / 10; ++e)
    bbs.extended.push_back({{"Extended " + std::to_string(e), "|10second", "", ""}});
  return bbs;
}

std::size_t AllocationsOfAScan(int files, bool sysOp) {
  ScanRig rig;
  rig.WriteBbs(AreaOf(files));
  if (sysOp) {
    rig.SysOp("");
  } else {
    rig.CallerOnLine();
  }
  // What the fake line keeps of everything sent grows with the scan: room for it is made
  // beforehand so only the door's own allocations are counted.
  rig.fake.fossil.sent.reserve(1 << 20);
  rig.fake.fossil.blocks.reserve(1 << 12);
  allocations = 0;
  counting = true;
  AreaScan(rig.door);
  counting = false;
  EXPECT_EQ(rig.door.state.TotalFiles, 2 * files);
  return allocations;
}

TEST(ListingAllocations, NoneForEachRecord) {
  for (bool sysOp : {true, false}) {
    SCOPED_TRACE(sysOp ? "SysOp run" : "caller");
    // Totals of as many digits in both, so their texts are the same size.
    std::size_t small = AllocationsOfAScan(1200, sysOp);
    std::size_t large = AllocationsOfAScan(4800, sysOp);
    EXPECT_EQ(small, large);
  }
}

}  // namespace
}  // namespace tovran
