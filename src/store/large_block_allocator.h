#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace unitrate {

// Memory for the store's arrays (the record slots, their tags, the filing
// order, the overflow bytes). Every block is aligned to BLOCK_ALIGNMENT,
// so that a record slot never straddles more cache lines than it must. On
// Linux a block of at least LARGE_BLOCK_BYTES is also rounded up to whole
// huge pages and aligned to one, so that it can be backed by transparent
// huge pages: filling a large store then takes a page fault per 2 MiB
// instead of per 4 KiB, and lookups that land anywhere in it need far
// fewer TLB entries. Elsewhere there are no such pages to align for, and
// the rounding would only waste address space (a 32-bit process has 2 GB
// of it). Every block comes from the global aligned operator new, so a
// host's replacement of it sees and can fail every allocation of the store.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{2} << 20;
inline constexpr std::size_t BLOCK_ALIGNMENT = 128;

// Arrays of at least this size are marked for huge pages. Smaller ones are
// not: a small store should not round its memory up to 2 MiB pages.
inline constexpr std::size_t HUGE_PAGE_ADVICE_BYTES = 4 * LARGE_BLOCK_BYTES;

// Both throw std::bad_alloc when memory runs out, or take what the other gave.
void* allocate_block(std::size_t bytes);
void free_block(void* block, std::size_t bytes) noexcept;

// Asks for huge pages for a block from allocate_block; only a hint.
void advise_huge_pages(void* block, std::size_t bytes) noexcept;

// Backs a block from allocate_block with memory at once, in one call for
// the whole block, instead of a page fault at a time as it is first
// written; only a hint. Worth it for a block that is about to be written
// all over: on Linux, taking the huge pages of a block so costs a fraction
// of faulting them in one by one, and small pages are taken in one system
// call instead of a fault each. Where there is no such call, or it fails,
// the pages come on first write as before.
void prefault_block(void* block, std::size_t bytes) noexcept;

// A block from allocate_block that frees itself; empty when moved from.
class OwnedBlock {
 public:
  OwnedBlock() noexcept = default;
  explicit OwnedBlock(std::size_t bytes) : data_(allocate_block(bytes)), bytes_(bytes) {}
  OwnedBlock(OwnedBlock&& other) noexcept : data_(other.data_), bytes_(other.bytes_) {
    other.data_ = nullptr;
    other.bytes_ = 0;
  }
  OwnedBlock& operator=(OwnedBlock&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      bytes_ = other.bytes_;
      other.data_ = nullptr;
      other.bytes_ = 0;
    }
    return *this;
  }
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  ~OwnedBlock() { release(); }

  void* data() const noexcept { return data_; }
  std::size_t bytes() const noexcept { return bytes_; }

 private:
  void release() noexcept {
    if (data_ != nullptr) free_block(data_, bytes_);
  }

  void* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace unitrate
