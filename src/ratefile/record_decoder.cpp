#include "ratefile/record_decoder.h"

#include <cmath>

#include "ratefile/rate_file_format.h"

namespace unitrate {

bool is_absent_value(float value) noexcept {
  // The sum is rounded to float before the comparison; assigning to a
  // float guarantees that even where float expressions are evaluated in
  // a wider type.
  const float sum = value + 999.0F;
  return std::fabs(sum) <= 1.0e-5F;
}

std::int32_t record_status(const RateRecord& record) noexcept {
  const bool has_value1 = !is_absent_value(record.value1);
  if (!has_value1 && record.result_text.view() == DELETE_MARKER) return STATUS_DELETED;
  std::int32_t status = 0;
  if (!record.result_text.empty()) status += HAS_RESULT_TEXT;
  if (!record.result_code.empty()) status += HAS_RESULT_CODE;
  if (has_value1) status += HAS_VALUE1;
  if (!is_absent_value(record.value2)) status += HAS_VALUE2;
  return status;
}

void decode_record(const unsigned char* bytes, RateRecord& record) noexcept {
  namespace f = record_field;
  record.category = read_int32(bytes, f::category);
  record.code = read_int32(bytes, f::code);
  record.subcategory = read_int32(bytes, f::subcategory);
  assign(record.label1, read_fixed_text(bytes, f::label1));
  assign(record.label2, read_fixed_text(bytes, f::label2));
  assign(record.selector1, read_fixed_text(bytes, f::selector1));
  assign(record.selector2, read_fixed_text(bytes, f::selector2));
  assign(record.selector3, read_fixed_text(bytes, f::selector3));
  assign(record.selector4, read_fixed_text(bytes, f::selector4));
  assign(record.result_text, read_fixed_text(bytes, f::result_text));
  assign(record.result_code, read_fixed_text(bytes, f::result_code));
  record.value1 = read_float32(bytes, f::value1);
  record.value2 = read_float32(bytes, f::value2);
  record.status = record_status(record);
}

}  // namespace unitrate
