#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace unitrate {

// Memory for the store's big arrays (record chunks, the key map). A block
// of at least LARGE_BLOCK_BYTES is rounded up to whole blocks and aligned
// to one, so that it can be backed by transparent huge pages on Linux:
// filling a large store then takes a page fault per 2 MiB instead of per
// 4 KiB, and lookups that land anywhere in it need far fewer TLB entries.
// Every block comes from the global (aligned) operator new, so a host's
// replacement of it sees and can fail every allocation of the store.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{2} << 20;

// Arrays of at least this size are marked for huge pages as soon as they
// are allocated. Smaller ones are not: a small store should not round its
// memory up to 2 MiB pages.
inline constexpr std::size_t HUGE_PAGE_ADVICE_BYTES = 4 * LARGE_BLOCK_BYTES;

// Both throw std::bad_alloc when memory runs out, or take what the other gave.
void* allocate_block(std::size_t bytes);
void free_block(void* block, std::size_t bytes) noexcept;

// Asks for huge pages for a block from allocate_block; only a hint.
void advise_huge_pages(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeBlockAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  LargeBlockAllocator() noexcept = default;
  // Implicit, as the allocator requirements want for rebinding.
  template <typename U>
  // NOLINTNEXTLINE(google-explicit-constructor)
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* block = allocate_block(n * sizeof(T));
    if (n * sizeof(T) >= HUGE_PAGE_ADVICE_BYTES) advise_huge_pages(block, n * sizeof(T));
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept { free_block(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace unitrate
