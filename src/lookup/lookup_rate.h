#pragma once

#include <cstring>

#include "store/always_inline.h"
#include "store/float_bits.h"
#include "store/packed_record.h"
#include "store/rate_key.h"
#include "store/rate_store.h"
#include "store/rate_table.h"
#include "store/selector_match.h"

namespace unitrate {

// Finds the first record filed under the key of (category, subcategory,
// code) whose four selectors equal the trimmed selector arguments, writes
// the results that its status selects and returns the status; 0 when no
// record matches. Reads the selector texts only once the category,
// subcategory and key are known to the store.
//
// Inline, so that the exported entry point is this function itself: with
// eleven arguments, a call of it would copy five of them on the stack.
UNITRATE_ALWAYS_INLINE int lookup_rate(const RateStore& store, int category, int code,
                                       int subcategory, const char* selector1,
                                       const char* selector2, const char* selector3,
                                       const char* selector4, char* out_text, char* out_code,
                                       float* out_value1, float* out_value2) {
  if (!contains(store.category_index, category)) return 0;
  if (!contains(store.subcategory_index, subcategory)) return 0;

  // The selector texts are read only once a record of the key is found,
  // and trimmed then, once for all of the key's records.
  const char* const given[4] = {selector1, selector2, selector3, selector4};
  TrimmedSelectors trimmed;
  bool ready = false;
  const PackedRecord* r = find_first(
      store.rates, make_rate_key(category, subcategory, code), [&](const PackedRecord& slot) {
        if (!ready) {
          trim_selectors(trimmed, given);
          ready = true;
        }
        return selectors_match(slot, trimmed);
      });
  if (r == nullptr) return 0;

  const int status = status_of(*r);
  if (status <= 0) return status;
  // The slot holds the results blank-padded to their widths already.
  const char* text = r->bytes + result_text_offset(*r);
  if ((status & HAS_RESULT_TEXT) != 0) {
    std::memcpy(out_text, text, RESULT_TEXT_WIDTH);
    out_text[RESULT_TEXT_WIDTH] = '\0';
  }
  if ((status & HAS_RESULT_CODE) != 0) {
    const char* result_code = text + result_text_room(r->result_text_length);
    std::memcpy(out_code, result_code, RESULT_CODE_WIDTH);
    out_code[RESULT_CODE_WIDTH] = '\0';
  }
  // The caller gets the stored bits exactly (a signalling NaN stays one).
  if ((status & HAS_VALUE1) != 0) copy_float_bits(*out_value1, r->value1);
  if ((status & HAS_VALUE2) != 0) copy_float_bits(*out_value2, r->value2);
  return status;
}

}  // namespace unitrate
