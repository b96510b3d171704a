#pragma once

#include <cstdint>

namespace unitrate::bench {

// A small, portable generator (splitmix64), so that a seed gives the same
// file and the same queries with every compiler and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) noexcept : state_(seed) {}

  std::uint64_t next() noexcept {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A number in [0, bound).
  std::uint32_t below(std::uint32_t bound) noexcept {
    return static_cast<std::uint32_t>((next() >> 32) * bound >> 32);
  }

  // True with the given chance in percent.
  bool percent(std::uint32_t chance) noexcept { return below(100) < chance; }

 private:
  std::uint64_t state_;
};

}  // namespace unitrate::bench
