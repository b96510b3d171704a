#include "store/large_block_allocator.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace unitrate {

#if defined(__linux__)

namespace {

constexpr std::size_t round_up(std::size_t bytes) noexcept {
  return (bytes + LARGE_BLOCK_BYTES - 1) & ~(LARGE_BLOCK_BYTES - 1);
}

}  // namespace

void* allocate_block(std::size_t bytes) {
  if (bytes < LARGE_BLOCK_BYTES) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * LARGE_BLOCK_BYTES) throw std::bad_alloc();
  const std::size_t size = round_up(bytes);
  // Map one block more, then give back what lies outside the aligned part.
  const std::size_t mapped = size + LARGE_BLOCK_BYTES;
  void* const area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + LARGE_BLOCK_BYTES - 1) & ~(LARGE_BLOCK_BYTES - 1);
  if (aligned != start) ::munmap(area, aligned - start);
  const std::uintptr_t tail = aligned + size;
  if (tail != start + mapped) ::munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
  // Only a hint: without huge pages the block works just the same.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void free_block(void* block, std::size_t bytes) noexcept {
  if (bytes < LARGE_BLOCK_BYTES) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, round_up(bytes));
}

#else

void* allocate_block(std::size_t bytes) { return ::operator new(bytes); }
void free_block(void* block, std::size_t) noexcept { ::operator delete(block); }

#endif

}  // namespace unitrate
