/*
 * Joins the caller's four trimmed selectors into one gapless run of bytes, hashes it with its
 * lengths and the key, and has find_tuple search the table for that tuple.
 */
#include "lookup/long_list_search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lookup/selector_match.h"
#include "store/long_lists.h"
#include "store/trim_blanks.h"

namespace unitrate {

const PackedRecord* find_long_key_record(const RateTable& table, RateKey key, const char* selector1,
                                         const char* selector2, const char* selector3,
                                         const char* selector4) noexcept {
  const char* const given[4] = {selector1, selector2, selector3, selector4};
  // The trimmed selectors side by side, as a slot holds them.
  char bytes[SELECTOR_BYTES];
  std::size_t length[4];
  std::size_t used = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view trimmed = trim_blanks(given[i]);
    // Longer than its field: no record holds it.
    if (trimmed.size() > SELECTOR_WIDTHS[i]) return nullptr;
    // The width check must come before this copy: it caps what each selector can add to the
    // buffer.
    std::memcpy(bytes + used, trimmed.data(), trimmed.size());
    used += trimmed.size();
    length[i] = trimmed.size();
  }
  // Without the lengths, selectors "A", "BC" and "AB", "C" would look alike: both leave ABC in the
  // buffer.
  const std::uint32_t lengths = selector_lengths(length[0], length[1], length[2], length[3]);
  return find_tuple(table, key, tuple_hash(key, selector_hash(bytes, lengths)), lengths, bytes);
}

}  // namespace unitrate
