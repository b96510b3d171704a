// The size computations of the store's allocations, near the top of
// size_t: a request whose byte count does not fit is refused as an
// allocation failure, never wrapped round to a small block. On a 32-bit
// build (the x86 Windows DLL) these are the sizes that a large rate file
// reaches, so this also runs cross-built for i686 under Wine.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "store/large_block_allocator.h"
#include "store/rate_table.h"

namespace unitrate {
namespace {

TEST(AllocationSize, RecordCountsWhoseSlotsDoNotFitAreRefused) {
  RateTable table;
  file_record(table, 7, RateRecord{});
  // More records than slot numbers can count: refused, the table as it was.
  for (const std::uint64_t more : {std::uint64_t{UINT32_MAX} * 16, UINT64_MAX / 2, UINT64_MAX}) {
    EXPECT_THROW(reserve_records(table, more), std::bad_alloc) << more;
  }
  if constexpr (sizeof(std::size_t) == 4) {
    // 100 million records need some 15 GB of slots: more than a 32-bit
    // size_t can count, refused before anything is allocated.
    EXPECT_THROW(reserve_records(table, 100'000'000), std::bad_alloc);
  }
  EXPECT_EQ(table.size, 1U);
  EXPECT_EQ(records_of(table, 7).size(), 1U);
  file_record(table, 8, RateRecord{});
  EXPECT_EQ(records_of(table, 8).size(), 1U);
}

TEST(AllocationSize, BlockSizesNearTheTopAreRefusedBeforeRoundingUp) {
  for (const std::size_t bytes : {SIZE_MAX, SIZE_MAX - LARGE_BLOCK_BYTES + 1}) {
    EXPECT_THROW(static_cast<void>(allocate_block(bytes)), std::bad_alloc) << bytes;
  }
}

}  // namespace
}  // namespace unitrate
