#include "store/large_block_allocator.h"

#include <cstdint>

#if defined(__linux__)
#  include <sys/mman.h>
#  include <unistd.h>
#endif

namespace unitrate {

namespace {

#if defined(__linux__)
constexpr bool ALIGN_TO_HUGE_PAGES = true;
#else
constexpr bool ALIGN_TO_HUGE_PAGES = false;
#endif

bool is_large(std::size_t bytes) noexcept {
  return ALIGN_TO_HUGE_PAGES && bytes >= LARGE_BLOCK_BYTES;
}

constexpr std::size_t round_up(std::size_t bytes) noexcept {
  return (bytes + LARGE_BLOCK_BYTES - 1) & ~(LARGE_BLOCK_BYTES - 1);
}

}  // namespace

void* allocate_block(std::size_t bytes) {
  // Refused before any rounding: neither ours nor the runtime's room for
  // the alignment (MinGW's aligned new adds it to the size) may wrap round.
  if (bytes > SIZE_MAX - LARGE_BLOCK_BYTES) throw std::bad_alloc();
  if (!is_large(bytes)) return ::operator new (bytes, std::align_val_t{BLOCK_ALIGNMENT});
  return ::operator new (round_up(bytes), std::align_val_t{LARGE_BLOCK_BYTES});
}

void free_block(void* block, std::size_t bytes) noexcept {
  if (!is_large(bytes)) {
    ::operator delete (block, std::align_val_t{BLOCK_ALIGNMENT});
  } else {
    ::operator delete (block, std::align_val_t{LARGE_BLOCK_BYTES});
  }
}

void advise_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (is_large(bytes)) ::madvise(block, round_up(bytes), MADV_HUGEPAGE);
#endif
}

void prefault_block([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__)
  // The advice's number since Linux 5.14; older kernels refuse it
  // (EINVAL), and older C libraries may not name it.
#  if defined(MADV_POPULATE_WRITE)
  constexpr int populate_write = MADV_POPULATE_WRITE;
#  else
  constexpr int populate_write = 23;
#  endif
  if (is_large(bytes)) {
    ::madvise(block, round_up(bytes), populate_write);
    return;
  }
  // A smaller block shares its first and last page with other memory of
  // the heap: only the pages wholly inside it are taken.
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::size_t skip = (page - begin % page) % page;  // bytes before the first whole page
  if (bytes <= skip) return;
  const std::size_t whole = (bytes - skip) / page * page;
  if (whole != 0) ::madvise(static_cast<char*>(block) + skip, whole, populate_write);
#endif
}

}  // namespace unitrate
