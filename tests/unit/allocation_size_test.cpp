// The size computations of the store's allocations, near the top of
// size_t: a request whose byte count does not fit is refused as an
// allocation failure, never wrapped round to a small block. On a 32-bit
// build (the x86 Windows DLL) these are the sizes that a large rate file
// reaches, so this also runs cross-built for i686 under Wine.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "store/large_block_allocator.h"
#include "store/rate_table.h"  // FiledRecord

namespace unitrate {
namespace {

TEST(AllocationSize, ElementCountsWhoseBytesDoNotFitAreRefused) {
  LargeBlockAllocator<FiledRecord> records;
  const std::size_t most = SIZE_MAX / sizeof(FiledRecord);
  for (const std::size_t n : {most + 1, most + 2, SIZE_MAX / 2, SIZE_MAX}) {
    EXPECT_THROW(static_cast<void>(records.allocate(n)), std::bad_alloc) << n;
  }
  // The largest count that fits still needs more than the block rounding
  // can add to: refused before any allocation is tried.
  EXPECT_THROW(static_cast<void>(records.allocate(most)), std::bad_alloc);
}

TEST(AllocationSize, BlockSizesNearTheTopAreRefusedBeforeRoundingUp) {
  for (const std::size_t bytes : {SIZE_MAX, SIZE_MAX - LARGE_BLOCK_BYTES + 1}) {
    EXPECT_THROW(static_cast<void>(allocate_block(bytes)), std::bad_alloc) << bytes;
  }
}

}  // namespace
}  // namespace unitrate
