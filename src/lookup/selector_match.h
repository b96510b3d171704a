#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/always_inline.h"
#include "store/fixed_text.h"
#include "store/packed_record.h"
#include "store/rate_record.h"
#include "store/trim_blanks.h"

namespace unitrate {

// The widths of the four selector fields, which bound their lengths.
inline constexpr std::size_t SELECTOR_WIDTHS[4] = {
    decltype(RateRecord::selector1)::capacity, decltype(RateRecord::selector2)::capacity,
    decltype(RateRecord::selector3)::capacity, decltype(RateRecord::selector4)::capacity};

// Selectors of fields up to this wide are compared with each record byte
// by byte (about 5 instructions a byte); wider ones are measured once per
// lookup (strlen and the blanks at both ends, about 30 instructions) and
// then compared with each record by length and words.
inline constexpr std::size_t BYTEWISE_WIDTH = 12;

// A caller's text without its blanks at either end.
struct TrimmedText {
  const char* text;
  std::size_t length;
};

// Trims the caller's NUL-terminated `text` (trim_blanks). Called once per
// lookup at most, inside the search.
UNITRATE_ALWAYS_INLINE TrimmedText trim_selector(const char* text) noexcept {
  const std::string_view trimmed = trim_blanks(text);
  return {trimmed.data(), trimmed.size()};
}

// Whether the n bytes at `query` and `stored` are equal, comparing in order
// and stopping at the first difference; n is at most W. A byte of the
// caller's is read only once the one before it equalled a stored byte, so
// was not its NUL: nothing past the caller's text is read.
template <std::size_t I, std::size_t W>
inline bool same_bytes_in_order(const char* query, const char* stored, std::size_t n) noexcept {
  if constexpr (I == W) {
    return true;
  } else {
    return I == n || (query[I] == stored[I] && same_bytes_in_order<I + 1, W>(query, stored, n));
  }
}

// Whether the caller's NUL-terminated `query`, trimmed, is the `length`
// bytes at `stored` (at most W, none a NUL or a blank at either end):
// blanks, exactly those bytes, then blanks up to the NUL.
template <std::size_t W>
inline bool trimmed_equals(const char* query, const char* stored, std::size_t length) noexcept {
  // A stored selector does not begin with a blank, so a caller's text
  // whose first byte is the stored first byte has no blanks to skip: the
  // blank test is made only where the first bytes differ (or nothing is
  // stored), and a first byte that is no blank then decides at once.
  if (length == 0 || *query != *stored) [[unlikely]] {
    if (!may_be_blank(*query)) return false;
    while (is_space_or_tab(*query)) ++query;
  }
  if (!same_bytes_in_order<0, W>(query, stored, length)) return false;
  query += length;
  if (*query == '\0') [[likely]] {
    return true;
  }
  while (is_space_or_tab(*query)) ++query;
  return *query == '\0';
}

// The caller's four selector texts, as one lookup compares them with the
// records of a key: read only once a record of the key is there.
class SelectorQuery {
 public:
  SelectorQuery(const char* selector1, const char* selector2, const char* selector3,
                const char* selector4) noexcept
      : given_{selector1, selector2, selector3, selector4} {}

  // Whether `slot`'s four selectors are the caller's texts, trimmed.
  UNITRATE_ALWAYS_INLINE bool matches(const PackedRecord& slot) noexcept {
    // The wide selectors are measured first, at the first record of the
    // key, before its bytes are compared: their strlen depends on the
    // caller's texts alone, so the processor can do it while the slot is
    // still on its way from memory, rather than once its first selector
    // has been found equal.
    if (!measured_) {
      measured_ = true;
      measure_if_wide<0>();
      measure_if_wide<1>();
      measure_if_wide<2>();
      measure_if_wide<3>();
    }
    const char* at = slot.bytes;
    if (!(selector_is<0>(slot, at) && selector_is<1>(slot, at) && selector_is<2>(slot, at) &&
          selector_is<3>(slot, at))) {
      return false;
    }
    matched_end_ = at;
    return true;
  }

  // Where the selectors of the slot that matched last end, which is
  // where its result text begins (result_text_offset, without adding up
  // the lengths again).
  const char* matched_end() const noexcept { return matched_end_; }

 private:
  // Trims the caller's text I if its field is wide.
  template <std::size_t I>
  UNITRATE_ALWAYS_INLINE void measure_if_wide() noexcept {
    constexpr std::size_t W = SELECTOR_WIDTHS[I];
    if constexpr (W > BYTEWISE_WIDTH) {
      trimmed_[I] = trim_selector(given_[I]);
      compared_[I] = trimmed_[I].length < W ? trimmed_[I].length : W;
    }
  }

  // Whether selector I of `slot`, at `at`, is the caller's; moves `at` past it.
  template <std::size_t I>
  bool selector_is(const PackedRecord& slot, const char*& at) noexcept {
    constexpr std::size_t W = SELECTOR_WIDTHS[I];
    const std::size_t n = slot.selector_length[I];
    bool same;
    if constexpr (W <= BYTEWISE_WIDTH) {
      same = trimmed_equals<W>(given_[I], at, n);
    } else {
      // The words compared are chosen by the caller's length, known
      // before the slot arrives, so that only the result waits for the
      // slot. They lie within the caller's text, and within the slot's
      // bytes (past this selector where the lengths differ, and then the
      // result does not count).
      same = static_cast<bool>(
          static_cast<int>(trimmed_[I].length == n) &
          static_cast<int>(same_short_bytes<W>(at, trimmed_[I].text, compared_[I])));
    }
    at += n;
    return same;
  }

  const char* given_[4];
  TrimmedText trimmed_[4] = {};   // the wide selectors, once measured
  std::size_t compared_[4] = {};  // their lengths, but at most their fields' widths
  bool measured_ = false;
  const char* matched_end_ = nullptr;
};

}  // namespace unitrate
