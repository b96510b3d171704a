#pragma once

#include <cstdint>

#include "store/rate_key.h"

namespace unitrate {

// The hash of a key: one multiply by an odd constant (2^64 over the golden
// ratio), whose high half depends on every bit of the key, then that half
// folded onto the low one, which alone depends on the key's low bits only.
// The home group comes from the high half, the tag and the overflow bit
// from the folded low one. Keys have a decimal structure (one category,
// round codes, runs of sequential codes): the multiply spreads a run of
// keys evenly over the groups.
constexpr std::uint64_t hash_key(RateKey key) noexcept {
  const std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 32);
}

// The group where a key's search starts, among `groups`: the high half of
// the hash scaled to the range, so that any number of groups works.
constexpr std::uint32_t home_group(std::uint64_t hash, std::uint32_t groups) noexcept {
  return static_cast<std::uint32_t>(((hash >> 32) * groups) >> 32);
}

// The byte that marks a slot taken by a key with this hash: the low bits,
// never 0, which marks a free slot. A search reads a slot only where its
// tag matches, so a key that is not there is mostly told by the tags alone.
constexpr std::uint8_t slot_tag(std::uint64_t hash) noexcept {
  const auto tag = static_cast<std::uint8_t>(hash);
  return tag == 0 ? std::uint8_t{1} : tag;
}

// Which overflow bit a key with this hash has (see tag_group.h), 0-7:
// bits that neither the tag nor the home group use. A search tests the
// bit at this place, without making a mask of it first.
constexpr std::uint32_t overflow_bit_index(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash >> 8) & 7U;
}

// The overflow bit as a mask, for setting it.
constexpr std::uint8_t overflow_bit(std::uint64_t hash) noexcept {
  return static_cast<std::uint8_t>(1U << overflow_bit_index(hash));
}

}  // namespace unitrate
