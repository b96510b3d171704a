// The exported lookup entry point: hands over to the lookup and nothing else.
#include "unitrate.h"

#include "lookup/lookup_rate_inline.h"

extern "C" UNITRATE_API int UNITRATE_CALL
get_unit_rate_data(int category, int code, int subcategory, const char* selector1,
                   const char* selector2, const char* selector3, const char* selector4,
                   char* out_text, char* out_code, float* out_value1, float* out_value2) {
  return unitrate::lookup_rate_inline(unitrate::rate_store(), category, code, subcategory,
                                      selector1, selector2, selector3, selector4, out_text,
                                      out_code, out_value1, out_value2);
}
