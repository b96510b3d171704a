#pragma once

#include "store/rate_store.h"

namespace unitrate {

// Finds the first record filed under the key of (category, subcategory,
// code) whose four selectors equal the trimmed selector arguments, writes
// the results that its status selects and returns the status; 0 when no
// record matches. Reads the selector texts only once the category,
// subcategory and key are known to the store.
int lookup_rate(const RateStore& store, int category, int code, int subcategory,
                const char* selector1, const char* selector2, const char* selector3,
                const char* selector4, char* out_text, char* out_code, float* out_value1,
                float* out_value2);

}  // namespace unitrate
