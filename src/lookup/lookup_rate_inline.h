#pragma once

#include "common/always_inline.h"
#include "common/float_bits.h"
#include "lookup/copy_padded.h"
#include "lookup/long_list_search.h"
#include "lookup/selector_match.h"
#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/rate_table.h"

namespace unitrate {

// lookup_rate (lookup/lookup_rate.h) as an inline function, so that the
// exported entry point is this function itself: with eleven arguments, a
// call of it would copy five of them on the stack, and the search's state
// would be spilled around it. Everything else calls lookup_rate.
UNITRATE_ALWAYS_INLINE int lookup_rate_inline(const RateStore& store, int category, int code,
                                              int subcategory, const char* selector1,
                                              const char* selector2, const char* selector3,
                                              const char* selector4, char* out_text, char* out_code,
                                              float* out_value1, float* out_value2) {
  if (!contains(store.category_index, category)) return 0;
  if (!contains(store.subcategory_index, subcategory)) return 0;

  // The selector texts are read only once a record of the key is found.
  SelectorQuery selectors(selector1, selector2, selector3, selector4);
  const RateKey key = make_rate_key(category, subcategory, code);
  // Where the found record's result text begins.
  const char* text = nullptr;
  const PackedRecord* r = nullptr;
  // A key with a long list has the first record of each selector tuple
  // filed under the hash of the key and the tuple: one slot to read. The
  // index of keys with long lists, which tells them exactly before a
  // selector is read, is empty in most stores, and small.
  if (find_long_list(store.rates.long_lists, key) != nullptr) [[unlikely]] {
    r = find_long_key_record(store.rates, key, selector1, selector2, selector3, selector4);
    if (r == nullptr) return 0;
    text = r->bytes + result_text_offset(*r);
  } else {
    r = find_first(store.rates, key,
                   [&selectors](const PackedRecord& slot) { return selectors.matches(slot); });
    if (r == nullptr) return 0;
    text = selectors.matched_end();
  }

  const int status = status_of(*r);
  if (status <= 0) return status;
  // The slot holds the results blank-padded to their widths already. A
  // record mostly holds all four results: each copy lies on the straight
  // path, passed over by one branch where the record lacks that result.
  if ((status & HAS_RESULT_TEXT) != 0) [[likely]] {
    copy_padded<RESULT_TEXT_WIDTH>(out_text, text);
  }
  if ((status & HAS_RESULT_CODE) != 0) [[likely]] {
    copy_padded<RESULT_CODE_WIDTH>(out_code, text + result_text_room(r->result_text_length));
  }
  // The caller gets the stored bits exactly (a signalling NaN stays one).
  if ((status & HAS_VALUE1) != 0) [[likely]] {
    copy_float_bits(*out_value1, r->value1);
  }
  if ((status & HAS_VALUE2) != 0) [[likely]] {
    copy_float_bits(*out_value2, r->value2);
  }
  return status;
}

}  // namespace unitrate
