#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace unitrate {

// Memory for the store's big arrays (record chunks, the key map). A block
// of at least LARGE_BLOCK_BYTES is mapped on its own, aligned to that size
// and, on Linux, marked for transparent huge pages: filling a large store
// then takes a page fault per 2 MiB instead of per 4 KiB, and lookups that
// land anywhere in it need far fewer TLB entries. Untouched parts of a
// block stay unbacked as before. Smaller blocks come from operator new.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{2} << 20;

// Both throw or take what the other gave; std::bad_alloc when memory runs out.
void* allocate_block(std::size_t bytes);
void free_block(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeBlockAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  LargeBlockAllocator() noexcept = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_block(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_block(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace unitrate
