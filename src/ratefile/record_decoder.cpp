#include "ratefile/record_decoder.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "ratefile/little_endian.h"
#include "ratefile/rate_file_format.h"

#ifdef UNITRATE_SSE2_DECODER
#  include <emmintrin.h>
#endif

namespace unitrate {

namespace {

// Both read the text of a fixed field, exactly as read_fixed_text gives
// it, straight into the record and blank-padded: the loader's hot path.
// The text is what lies between the first and last non-blank before the
// first NUL.

// One byte at a time.
template <FieldSpan FIELD, std::size_t W>
inline void read_text_field_portable(const unsigned char* record, FixedText<W>& text) noexcept {
  static_assert(FIELD.width == W);
  const unsigned char* p = record + FIELD.offset;
  auto is_blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  std::size_t end = 0;
  while (end < W && p[end] != 0) ++end;
  std::size_t begin = 0;
  while (begin < end && is_blank(p[begin])) ++begin;
  while (end > begin && is_blank(p[end - 1])) --end;
  if (end != begin) std::memcpy(text.bytes, p + begin, end - begin);
  std::memset(text.bytes + (end - begin), ' ', W - (end - begin));
  text.length = static_cast<std::uint8_t>(end - begin);
}

#ifdef UNITRATE_SSE2_DECODER
// With SSE2 a whole field (at most 29 bytes) is classified in two 16-byte
// steps, a bit per byte for NUL and for blank.
template <FieldSpan FIELD, std::size_t W>
inline void read_text_field_sse2(const unsigned char* record, FixedText<W>& text) noexcept {
  static_assert(FIELD.width == W && W < 32);
  const unsigned char* p = record + FIELD.offset;
  // The 16-byte steps read past the field: straight from the record where
  // it holds enough bytes from the field on, else from a zero-filled copy.
  // Bytes past the field count as NULs either way.
  alignas(16) unsigned char copy[64] = {};
  __m128i low;
  __m128i high;
  // Both steps are loaded in either case, so the record must hold 32 bytes.
  constexpr bool direct = FIELD.offset + 32 <= RECORD_SIZE;
  if constexpr (direct) {
    low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  } else {
    std::memcpy(copy, p, W);
    low = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
    high = _mm_load_si128(reinterpret_cast<const __m128i*>(copy + 16));
  }
  auto mask = [](__m128i v, char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  // A field of at most 16 bytes needs only the first step.
  std::uint32_t nuls = mask(low, 0) | (~std::uint32_t{0} << W);
  std::uint32_t blanks = mask(low, ' ') | mask(low, '\t');
  if constexpr (W > 16) {
    nuls |= mask(high, 0) << 16;
    blanks |= (mask(high, ' ') | mask(high, '\t')) << 16;
  }
  const auto end = static_cast<unsigned>(std::countr_zero(nuls));
  const std::uint32_t inside = ~blanks & ((std::uint32_t{1} << end) - 1);
  unsigned begin = 0;
  unsigned length = 0;
  if (inside != 0) {
    begin = static_cast<unsigned>(std::countr_zero(inside));
    length = static_cast<unsigned>(32 - std::countl_zero(inside)) - begin;
  }
  // The text moved to the front (rarely needed), then blanks after it.
  __m128i front = low;
  __m128i back = high;
  if (begin != 0) {
    // From the zero-filled copy, which has room for 32 bytes from any start.
    if constexpr (direct) std::memcpy(copy, p, W);
    front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + begin));
    back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + begin + 16));
  }
  const __m128i limit = _mm_set1_epi8(static_cast<char>(length - 1));
  const __m128i spaces = _mm_set1_epi8(' ');
  auto pad = [&](__m128i v, __m128i positions) {
    const __m128i after = _mm_cmpgt_epi8(positions, limit);
    return _mm_or_si128(_mm_and_si128(after, spaces), _mm_andnot_si128(after, v));
  };
  const __m128i first_positions =
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i second_positions = _mm_add_epi8(first_positions, _mm_set1_epi8(16));
  alignas(16) unsigned char padded[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(padded), pad(front, first_positions));
  if constexpr (W > 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(padded + 16), pad(back, second_positions));
  }
  std::memcpy(text.bytes, padded, W);
  text.length = static_cast<std::uint8_t>(length);
}
#endif

// Each field from its place in the file record into its RateRecord member.
template <FieldSpan FIELD, DecoderPath PATH>
inline void decode_field(const unsigned char* record, std::int32_t& value) noexcept {
  value = read_int32_le(record + FIELD.offset);
}

template <FieldSpan FIELD, DecoderPath PATH>
inline void decode_field(const unsigned char* record, float& value) noexcept {
  read_float32_le(record + FIELD.offset, value);
}

template <FieldSpan FIELD, DecoderPath PATH, std::size_t W>
inline void decode_field(const unsigned char* record, FixedText<W>& text) noexcept {
#ifdef UNITRATE_SSE2_DECODER
  if constexpr (PATH == DecoderPath::sse2) {
    read_text_field_sse2<FIELD>(record, text);
    return;
  }
#endif
  static_assert(PATH == DecoderPath::portable || RECORD_DECODER_PATH == DecoderPath::sse2);
  read_text_field_portable<FIELD>(record, text);
}

template <DecoderPath PATH>
inline void decode_fields(const unsigned char* bytes, RateRecord& record) noexcept {
#define UNITRATE_DECODE_FIELD(name, kind, offset, width, column) \
  decode_field<FieldSpan{offset, width}, PATH>(bytes, record.name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_DECODE_FIELD)
#undef UNITRATE_DECODE_FIELD
  record.status = record_status(record);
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
  decode_fields<RECORD_DECODER_PATH>(bytes, record);
}

DecoderPath record_decoder_path() noexcept { return RECORD_DECODER_PATH; }

void decode_record_portable(const unsigned char* bytes, RateRecord& record) noexcept {
  decode_fields<DecoderPath::portable>(bytes, record);
}

}  // namespace unitrate
