/*
 * Links cache lines into a chain in shuffled order, so that the address of each read comes from
 * the read before it. The constructor writes the links once, and next() then only follows them.
 */
#include "support/line_cycle.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "store/large_block_allocator.h"
#include "support/random.h"

namespace unitrate::bench {

LineCycle::LineCycle(std::size_t bytes)
    : memory_(nullptr), bytes_((bytes + LINE - 1) / LINE * LINE), first_(0) {
  const std::size_t lines = bytes_ / LINE;
  memory_ = static_cast<unsigned char*>(allocate_block(bytes_));
  advise_huge_pages(memory_, bytes_);
  std::vector<std::uint32_t> order(lines);
  for (std::uint32_t i = 0; i < lines; ++i) order[i] = i;
  Random random(7);
  for (std::size_t i = lines - 1; i > 0; --i) {
    std::swap(order[i], order[random.below(static_cast<std::uint32_t>(i + 1))]);
  }
  // Linking neighbours in the shuffled order closes one cycle over all lines: the order 2, 0, 1
  // links 2 to 0, 0 to 1 and 1 to 2.
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t after = order[(i + 1) % lines];
    std::memcpy(memory_ + std::size_t{order[i]} * LINE, &after, sizeof after);
  }
  first_ = order[0];
}

LineCycle::~LineCycle() { free_block(memory_, bytes_); }

std::size_t LineCycle::next(std::size_t line) const noexcept {
  std::size_t after;
  std::memcpy(&after, memory_ + line * LINE, sizeof after);
  return after;
}

}  // namespace unitrate::bench
