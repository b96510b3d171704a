#pragma once

#include <cstddef>

#include "store/packed_record.h"
#include "store/trim_blanks.h"

namespace unitrate {

// Whether the caller's NUL-terminated `query`, trimmed, is the `length`
// bytes at `stored`: blanks, then exactly those bytes, then blanks up to
// the NUL. One pass over the bytes that decide, with no length measured
// and no copy: the compare stops at the first byte that differs, which a
// NUL always does, as stored texts hold none, so nothing past the
// caller's text is read.
inline bool trimmed_equals(const char* query, const char* stored, std::size_t length) noexcept {
  while (is_space_or_tab(*query)) ++query;
  // Four bytes a step, each read only once the one before it matched (and
  // so was not the NUL).
  const char* const end = stored + length;
  for (; end - stored >= 4; stored += 4, query += 4) {
    if (query[0] != stored[0] || query[1] != stored[1] || query[2] != stored[2] ||
        query[3] != stored[3]) {
      return false;
    }
  }
  for (; stored != end; ++stored, ++query) {
    if (*query != *stored) return false;
  }
  while (is_space_or_tab(*query)) ++query;
  return *query == '\0';
}

// Whether `slot`'s four selectors are the caller's four texts, trimmed.
inline bool selectors_match(const PackedRecord& slot, const char* selector1, const char* selector2,
                            const char* selector3, const char* selector4) noexcept {
  const char* at = slot.bytes;
  if (!trimmed_equals(selector1, at, slot.selector_length[0])) return false;
  at += slot.selector_length[0];
  if (!trimmed_equals(selector2, at, slot.selector_length[1])) return false;
  at += slot.selector_length[1];
  if (!trimmed_equals(selector3, at, slot.selector_length[2])) return false;
  at += slot.selector_length[2];
  return trimmed_equals(selector4, at, slot.selector_length[3]);
}

}  // namespace unitrate
