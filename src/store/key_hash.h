#pragma once

#include <cstdint>

#include "store/rate_key.h"

namespace unitrate {

// The hash of a key: a full 64-bit mix (the finaliser of MurmurHash3), in
// which every bit of the key moves about half of the bits of the result.
// Keys have a decimal structure (one category, round codes, runs of
// sequential codes); after the mix they spread as evenly as random ones.
constexpr std::uint64_t hash_key(RateKey key) noexcept {
  auto h = static_cast<std::uint64_t>(key);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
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

// The overflow bit of a key with this hash (see tag_group.h): bits that
// neither the tag nor the home group use.
constexpr std::uint8_t overflow_bit(std::uint64_t hash) noexcept {
  return static_cast<std::uint8_t>(1U << ((hash >> 8) & 7U));
}

}  // namespace unitrate
