#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "store/large_block_allocator.h"

namespace unitrate::tool {

// An allocator for the few large arrays of a comparison that are filled
// right after they are made (the decoded records of a long key): memory
// from the store's block allocator, which on Linux backs a large block
// with huge pages, taken at once. A key of 300,000 records decodes into
// about 50 MB, which otherwise costs a page fault per 4 KiB.
template <typename T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <typename U>
  explicit LargeAllocator(const LargeAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    void* block = allocate_block(bytes);
    if (bytes >= HUGE_PAGE_ADVICE_BYTES) {
      advise_huge_pages(block, bytes);
      prefault_block(block, bytes);
    }
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t n) noexcept { free_block(block, n * sizeof(T)); }

  friend bool operator==(const LargeAllocator& /*a*/, const LargeAllocator& /*b*/) noexcept {
    return true;
  }
};

}  // namespace unitrate::tool
