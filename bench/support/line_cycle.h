#pragma once

#include <cstddef>

namespace unitrate::bench {

// Memory for the probe: one read that misses every cache and depends on
// the one before. `lines` cache lines of 64 bytes from the store's own
// allocator (huge pages where there are), linked into one cycle through
// every line in a random order: each line holds the number of the next.
class LineCycle {
 public:
  static constexpr std::size_t LINE = 64;

  explicit LineCycle(std::size_t bytes);
  ~LineCycle();
  LineCycle(const LineCycle&) = delete;
  LineCycle& operator=(const LineCycle&) = delete;

  // The line the cycle starts at, and the line after `line`.
  std::size_t first() const noexcept { return first_; }
  std::size_t next(std::size_t line) const noexcept;

 private:
  unsigned char* memory_;
  std::size_t bytes_;
  std::size_t first_;
};

}  // namespace unitrate::bench
