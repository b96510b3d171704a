#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/fixed_text.h"
#include "store/packed_record.h"
#include "store/rate_record.h"

namespace unitrate {

// The caller's four selector texts, trimmed once per lookup, so that each
// record of the key costs one compare of the four lengths and, where they
// agree, word-wide compares of the bytes. The caller's texts are measured
// with strlen and only their trimmed bytes are read after that, so no read
// goes past a caller's NUL, however short the buffer holding the text.
struct TrimmedSelectors {
  const char* text[4];
  // The four lengths, a byte each, in the order of slot.selector_length;
  // a text longer than any stored one has 255, which no slot holds.
  std::uint8_t length[4];
};

// Trims the caller's four texts into `s`. Out of line: the lookup's
// search loop stays small, and the call is made once per lookup at most.
void trim_selectors(TrimmedSelectors& s, const char* const (&given)[4]) noexcept;

// The widths of the four selector fields, which bound their lengths.
inline constexpr std::size_t SELECTOR_WIDTHS[4] = {
    decltype(RateRecord::selector1)::capacity, decltype(RateRecord::selector2)::capacity,
    decltype(RateRecord::selector3)::capacity, decltype(RateRecord::selector4)::capacity};

// Whether selector I of a slot, at `at`, is the trimmed text I of `s`,
// whose length is known to be that of the stored selector; moves `at` past it.
template <std::size_t I>
inline bool selector_is(const char*& at, const TrimmedSelectors& s) noexcept {
  const std::size_t n = s.length[I];
  const bool same = same_short_bytes<SELECTOR_WIDTHS[I]>(at, s.text[I], n);
  at += n;
  return same;
}

// Whether `slot`'s four selectors are the trimmed texts `s`.
inline bool selectors_match(const PackedRecord& slot, const TrimmedSelectors& s) noexcept {
  std::uint32_t stored_lengths;
  std::uint32_t given_lengths;
  std::memcpy(&stored_lengths, slot.selector_length, sizeof stored_lengths);
  std::memcpy(&given_lengths, s.length, sizeof given_lengths);
  if (stored_lengths != given_lengths) return false;
  // Equal lengths, so each text has at least as many bytes as its
  // stored selector, and no more than its field's width: the compares
  // read within both.
  const char* at = slot.bytes;
  return selector_is<0>(at, s) && selector_is<1>(at, s) && selector_is<2>(at, s) &&
         selector_is<3>(at, s);
}

}  // namespace unitrate
