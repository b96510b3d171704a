#pragma once

#include <cstring>

#include "lookup/long_list_search.h"
#include "store/always_inline.h"
#include "store/float_bits.h"
#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/rate_table.h"
#include "store/selector_match.h"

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
  const PackedRecord* r;
  // A key with many records has them in a long list, found by its selectors.
  const LongList* list = find_long_list(store.rates.long_lists, key);
  if (list != nullptr) [[unlikely]] {
    r = find_in_long_list(store.rates.long_lists, *list, selectors);
  } else {
    r = find_first(store.rates, key,
                   [&selectors](const PackedRecord& slot) { return selectors.matches(slot); });
  }
  if (r == nullptr) return 0;

  const int status = status_of(*r);
  if (status <= 0) return status;
  // The slot holds the results blank-padded to their widths already. A
  // record mostly holds all four results: each copy lies on the straight
  // path, passed over by one branch where the record lacks that result.
  const char* text = selectors.matched_end();
  if ((status & HAS_RESULT_TEXT) != 0) [[likely]] {
    std::memcpy(out_text, text, RESULT_TEXT_WIDTH);
    out_text[RESULT_TEXT_WIDTH] = '\0';
  }
  if ((status & HAS_RESULT_CODE) != 0) [[likely]] {
    const char* result_code = text + result_text_room(r->result_text_length);
    std::memcpy(out_code, result_code, RESULT_CODE_WIDTH);
    out_code[RESULT_CODE_WIDTH] = '\0';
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
