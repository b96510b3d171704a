#include "store/large_block_allocator.h"

#if defined(__linux__)
#  include <sys/mman.h>
#endif

namespace unitrate {

namespace {

constexpr std::align_val_t BLOCK_ALIGNMENT{LARGE_BLOCK_BYTES};

constexpr std::size_t round_up(std::size_t bytes) noexcept {
  return (bytes + LARGE_BLOCK_BYTES - 1) & ~(LARGE_BLOCK_BYTES - 1);
}

}  // namespace

void* allocate_block(std::size_t bytes) {
  if (bytes < LARGE_BLOCK_BYTES) return ::operator new(bytes);
  if (bytes > SIZE_MAX - LARGE_BLOCK_BYTES) throw std::bad_alloc();
  return ::operator new(round_up(bytes), BLOCK_ALIGNMENT);
}

void free_block(void* block, std::size_t bytes) noexcept {
  if (bytes < LARGE_BLOCK_BYTES) {
    ::operator delete(block);
  } else {
    ::operator delete(block, BLOCK_ALIGNMENT);
  }
}

void advise_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= LARGE_BLOCK_BYTES) ::madvise(block, round_up(bytes), MADV_HUGEPAGE);
#endif
}

}  // namespace unitrate
