#pragma once

#include <cstdint>

#include "common/always_inline.h"

#include "common/simd.h"

// The tags are compared 16 at a time with SSE2 where it is built
// (common/simd.h), else one byte at a time.
#if defined(UNITRATE_SSE2)
#  include <emmintrin.h>
#endif

namespace unitrate {

// The table's slots come in groups of 15, whose tags lie in 16 bytes that
// a search reads at once: one 16-byte load and two compares where SSE2 is
// there. The 16th byte holds the group's overflow bits: bit b is set once
// a record whose hash picks bit b found the group full and went on to the
// next one. A search for a key whose bit is clear ends at the group.
inline constexpr std::uint32_t GROUP_SLOTS = 15;
inline constexpr std::uint32_t GROUP_BYTES = 16;
inline constexpr std::uint32_t OVERFLOW_BYTE = 15;
inline constexpr std::uint32_t SLOTS_MASK = (1U << GROUP_SLOTS) - 1;

struct TagMatch {
  std::uint32_t hits;  // bit i: slot i holds `tag`
  std::uint32_t free;  // bit i: slot i is free
};

// `group` is 16-byte aligned and holds GROUP_SLOTS tags and the overflow bits.
inline TagMatch match_tags(const std::uint8_t* group, std::uint8_t tag) noexcept {
#if defined(UNITRATE_SSE2)
  const __m128i tags = _mm_load_si128(reinterpret_cast<const __m128i*>(group));
  const auto mask = [](__m128i equal) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(equal)) & SLOTS_MASK;
  };
  return {mask(_mm_cmpeq_epi8(tags, _mm_set1_epi8(static_cast<char>(tag)))),
          mask(_mm_cmpeq_epi8(tags, _mm_setzero_si128()))};
#else
  TagMatch m{0, 0};
  for (std::uint32_t i = 0; i < GROUP_SLOTS; ++i) {
    m.hits |= static_cast<std::uint32_t>(group[i] == tag) << i;
    m.free |= static_cast<std::uint32_t>(group[i] == 0) << i;
  }
  return m;
#endif
}

// Asks for one cache line, without waiting for it. Forced inline, as is
// prefetch_slot: inside the forced-inline search, GCC 12 judged the
// ordinary inline function to have no effect and dropped its calls.
UNITRATE_ALWAYS_INLINE void prefetch_line([[maybe_unused]] const void* line) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(line);
#endif
}

// Asks for both cache lines of a 128-byte slot, without waiting for them.
UNITRATE_ALWAYS_INLINE void prefetch_slot([[maybe_unused]] const void* slot) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(slot);
  __builtin_prefetch(static_cast<const char*>(slot) + 64);
#endif
}

}  // namespace unitrate
