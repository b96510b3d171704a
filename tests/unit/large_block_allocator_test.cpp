// Taking a block's pages at once is only a hint: whatever the block holds
// stays as it was, the bytes around a small block included.
#include "store/large_block_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace unitrate {
namespace {

unsigned char pattern(std::size_t i) { return static_cast<unsigned char>(i * 131 + 7); }

void fill(void* block, std::size_t bytes, std::size_t shift) {
  auto* b = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) b[i] = pattern(i + shift);
}

// The first byte that differs from fill(block, bytes, shift), or `bytes`.
std::size_t first_difference(const void* block, std::size_t bytes, std::size_t shift) {
  const auto* b = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (b[i] != pattern(i + shift)) return i;
  }
  return bytes;
}

TEST(LargeBlockAllocator, PrefaultingKeepsEveryByte) {
  // A large block (huge pages on Linux), small ones that share their first
  // and last pages with other memory, and one inside a single page; each
  // small one lies among others, filled before and checked after.
  for (const std::size_t bytes : {3 * LARGE_BLOCK_BYTES + 4096, std::size_t{256} * 1024,
                                  std::size_t{3} * 4096 + 100, std::size_t{100}}) {
    OwnedBlock before(bytes);
    OwnedBlock block(bytes);
    OwnedBlock after(bytes);
    fill(before.data(), bytes, 1);
    fill(block.data(), bytes, 0);
    fill(after.data(), bytes, 2);
    advise_huge_pages(block.data(), bytes);
    prefault_block(block.data(), bytes);
    EXPECT_EQ(first_difference(block.data(), bytes, 0), bytes) << bytes;
    EXPECT_EQ(first_difference(before.data(), bytes, 1), bytes) << bytes;
    EXPECT_EQ(first_difference(after.data(), bytes, 2), bytes) << bytes;
  }
}

}  // namespace
}  // namespace unitrate
