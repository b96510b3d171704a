/*
 * Puts the inline lookup behind an ordinary linkable function that takes the store as an argument,
 * while the exported entry point runs the same search on the process-wide store.
 */
#include "lookup/lookup_rate.h"

#include "lookup/lookup_rate_inline.h"

namespace unitrate {

int lookup_rate(const RateStore& store, int category, int code, int subcategory,
                const char* selector1, const char* selector2, const char* selector3,
                const char* selector4, char* out_text, char* out_code, float* out_value1,
                float* out_value2) {
  return lookup_rate_inline(store, category, code, subcategory, selector1, selector2, selector3,
                            selector4, out_text, out_code, out_value1, out_value2);
}

}  // namespace unitrate
