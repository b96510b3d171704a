#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/fixed_text.h"
#include "store/rate_record.h"
#include "store/rate_record_fields.h"

namespace unitrate::tool {

// A hash of a record's fields, for the hash table by which diff --records
// finds equal records in time linear in a key's records.
// Equal values as same_fields and same_value tell them (texts by their
// bytes, reals by their bits) hash alike.

namespace record_hash_detail {

inline std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29U);
}

inline std::uint64_t mix_field(std::uint64_t h, std::int32_t value) {
  return mix(h, static_cast<std::uint32_t>(value));
}

inline std::uint64_t mix_field(std::uint64_t h, float value) {
  return mix(h, std::bit_cast<std::uint32_t>(value));
}

// A text's whole field: the bytes past the text are always blanks, so
// equal texts give equal fields.
template <std::size_t W>
std::uint64_t mix_field(std::uint64_t h, const FixedText<W>& text) {
  std::size_t at = 0;
  for (; at + 8 <= W; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.bytes + at, 8);
    h = mix(h, word);
  }
  if constexpr (W % 8 != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.bytes + at, W % 8);
    h = mix(h, word);
  }
  return h;
}

inline std::uint64_t finish(std::uint64_t h) { return h * 0xC2B2AE3D27D4EB4FULL; }

}  // namespace record_hash_detail

// A hash of every field of the record table (the status follows from
// them).
inline std::uint64_t record_hash(const RateRecord& r) {
  using record_hash_detail::mix_field;
  std::uint64_t h = 0;
#define UNITRATE_HASH_FIELD(name, kind, offset, width, column) h = mix_field(h, r.name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_HASH_FIELD)
#undef UNITRATE_HASH_FIELD
  return record_hash_detail::finish(h);
}

}  // namespace unitrate::tool
