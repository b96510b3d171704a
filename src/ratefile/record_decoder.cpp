#include "ratefile/record_decoder.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "ratefile/rate_file_format.h"

namespace unitrate {

namespace {

// The text of a fixed field, exactly as read_fixed_text gives it, written
// straight into the record: the loader's hot path. With SSE2 a whole field
// (at most 29 bytes) is classified in two 16-byte steps: a bit per byte for
// NUL and for blank, then the text is what lies between the first and last
// non-blank before the first NUL.
template <FieldSpan FIELD, std::size_t W>
inline void read_text_field(const unsigned char* record, FixedText<W>& text) noexcept {
  static_assert(FIELD.width == W && W < 32);
  const unsigned char* p = record + FIELD.offset;
#if defined(__SSE2__) || defined(_M_X64)
  // Zeros after the field: a NUL always ends the text within 32 bytes, and
  // the copy below may read up to W bytes past where the text starts.
  alignas(16) unsigned char bytes[64] = {};
  std::memcpy(bytes, p, W);
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16));
  auto mask = [](__m128i v, char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  const std::uint32_t nuls = mask(low, 0) | (mask(high, 0) << 16);
  const std::uint32_t blanks =
      mask(low, ' ') | mask(low, '\t') | ((mask(high, ' ') | mask(high, '\t')) << 16);
  const auto end = static_cast<unsigned>(std::countr_zero(nuls));
  const std::uint32_t inside = ~blanks & ((std::uint32_t{1} << end) - 1);
  if (inside == 0) {
    text.length = 0;
    return;
  }
  const auto begin = static_cast<unsigned>(std::countr_zero(inside));
  const auto last = static_cast<unsigned>(31 - std::countl_zero(inside));
  std::memcpy(text.bytes, bytes + begin, W);
  text.length = static_cast<std::uint8_t>(last + 1 - begin);
#else
  auto is_blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  std::size_t end = 0;
  while (end < W && p[end] != 0) ++end;
  std::size_t begin = 0;
  while (begin < end && is_blank(p[begin])) ++begin;
  while (end > begin && is_blank(p[end - 1])) --end;
  if (end != begin) std::memcpy(text.bytes, p + begin, end - begin);
  text.length = static_cast<std::uint8_t>(end - begin);
#endif
}

}  // namespace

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
  read_text_field<f::label1>(bytes, record.label1);
  read_text_field<f::label2>(bytes, record.label2);
  read_text_field<f::selector1>(bytes, record.selector1);
  read_text_field<f::selector2>(bytes, record.selector2);
  read_text_field<f::selector3>(bytes, record.selector3);
  read_text_field<f::selector4>(bytes, record.selector4);
  read_text_field<f::result_text>(bytes, record.result_text);
  read_text_field<f::result_code>(bytes, record.result_code);
  record.value1 = read_float32(bytes, f::value1);
  record.value2 = read_float32(bytes, f::value2);
  record.status = record_status(record);
}

}  // namespace unitrate
