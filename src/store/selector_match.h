#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/fixed_text.h"
#include "store/packed_record.h"
#include "store/trim_blanks.h"

namespace unitrate {

// The four selectors that a lookup asks for: views of the caller's texts,
// trimmed, and their lengths packed as a packed record holds its own.
struct WantedSelectors {
  std::string_view text[4];
  std::uint32_t lengths;
  bool possible;  // false when a text is longer than its field: no record holds it
};

inline WantedSelectors want_selectors(const char* selector1, const char* selector2,
                                      const char* selector3, const char* selector4) noexcept {
  WantedSelectors w{{trim_blanks(selector1), trim_blanks(selector2), trim_blanks(selector3),
                     trim_blanks(selector4)},
                    0,
                    false};
  w.possible = w.text[0].size() <= decltype(RateRecord::selector1)::capacity &&
               w.text[1].size() <= decltype(RateRecord::selector2)::capacity &&
               w.text[2].size() <= decltype(RateRecord::selector3)::capacity &&
               w.text[3].size() <= decltype(RateRecord::selector4)::capacity;
  const std::uint8_t lengths[4] = {
      static_cast<std::uint8_t>(w.text[0].size()), static_cast<std::uint8_t>(w.text[1].size()),
      static_cast<std::uint8_t>(w.text[2].size()), static_cast<std::uint8_t>(w.text[3].size())};
  std::memcpy(&w.lengths, lengths, sizeof lengths);
  return w;
}

// Whether `slot`'s four selectors are the wanted ones: the same four
// lengths (one compare), then the same bytes.
inline bool selectors_match(const PackedRecord& slot, const WantedSelectors& wanted) noexcept {
  std::uint32_t lengths;
  std::memcpy(&lengths, slot.selector_length, sizeof lengths);
  if (lengths != wanted.lengths || !wanted.possible) return false;
  const char* at = slot.bytes;
  for (const std::string_view& text : wanted.text) {
    if (!same_bytes(at, text.data(), text.size())) return false;
    at += text.size();
  }
  return true;
}

}  // namespace unitrate
