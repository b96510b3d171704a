#include "lookup/lookup_rate.h"

#include <cstring>
#include <string_view>

#include "lookup/copy_padded.h"
#include "store/rate_key.h"
#include "store/trim_blanks.h"
#include "unitrate.h"

namespace unitrate {

namespace {

// The fields that the caller's buffers hold, less their NUL.
constexpr std::size_t TEXT_WIDTH = UNITRATE_TEXT_BUFFER_SIZE - 1;
constexpr std::size_t CODE_WIDTH = UNITRATE_CODE_BUFFER_SIZE - 1;
static_assert(TEXT_WIDTH == 28 && CODE_WIDTH == 5);

// The status is the lookup's result, so its bits are the public ones.
static_assert(HAS_VALUE2 == UNITRATE_HAS_VALUE2);
static_assert(HAS_VALUE1 == UNITRATE_HAS_VALUE1);
static_assert(HAS_RESULT_CODE == UNITRATE_HAS_RESULT_CODE);
static_assert(HAS_RESULT_TEXT == UNITRATE_HAS_RESULT_TEXT);
static_assert(STATUS_DELETED == UNITRATE_STATUS_DELETED);

// Copies the four bytes, so that the caller gets the stored bits exactly
// (a signalling NaN stays signalling).
void store_value(float* out, const float& value) noexcept {
  std::memcpy(out, &value, sizeof value);
}

}  // namespace

int lookup_rate(const RateStore& store, int category, int code, int subcategory,
                const char* selector1, const char* selector2, const char* selector3,
                const char* selector4, char* out_text, char* out_code, float* out_value1,
                float* out_value2) {
  if (!contains(store.category_index, category)) return 0;
  if (!contains(store.subcategory_index, subcategory)) return 0;
  const FiledRecord* filed = first_record(store.rates, make_rate_key(category, subcategory, code));
  if (filed == nullptr) return 0;

  // Views into the caller's texts: no copy, no allocation.
  const std::string_view wanted1 = trim_blanks(selector1);
  const std::string_view wanted2 = trim_blanks(selector2);
  const std::string_view wanted3 = trim_blanks(selector3);
  const std::string_view wanted4 = trim_blanks(selector4);

  for (; filed != nullptr; filed = next_record(store.rates, *filed)) {
    const RateRecord& r = filed->record;
    if (!equals(r.selector1, wanted1) || !equals(r.selector2, wanted2) ||
        !equals(r.selector3, wanted3) || !equals(r.selector4, wanted4)) {
      continue;
    }
    const int status = r.status;
    if (status <= 0) return status;
    if ((status & HAS_RESULT_TEXT) != 0) copy_padded<TEXT_WIDTH>(out_text, r.result_text);
    if ((status & HAS_RESULT_CODE) != 0) copy_padded<CODE_WIDTH>(out_code, r.result_code);
    if ((status & HAS_VALUE1) != 0) store_value(out_value1, r.value1);
    if ((status & HAS_VALUE2) != 0) store_value(out_value2, r.value2);
    return status;
  }
  return 0;
}

}  // namespace unitrate
