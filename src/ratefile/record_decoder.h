#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/simd.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/text_field_scan.h"
#include "store/rate_record.h"

namespace unitrate {

enum class DecoderPath { sse2, portable };

#ifdef UNITRATE_SSE2
inline constexpr DecoderPath RECORD_DECODER_PATH = DecoderPath::sse2;
#else
inline constexpr DecoderPath RECORD_DECODER_PATH = DecoderPath::portable;
#endif

// True when a value stands for "absent": |value + 999| <= 1e-5, worked out
// in single precision. Only -999.0 itself passes; a NaN never does.
inline bool is_absent_value(float value) noexcept {
  // The sum is rounded to float before the comparison; assigning to a
  // float guarantees that even where float expressions are evaluated in
  // a wider type.
  const float sum = value + 999.0F;
  return std::fabs(sum) <= 1.0e-5F;
}

// The status of a record from what it holds: STATUS_DELETED for a
// "DELETE" result text without value1, otherwise the sum of the HAS_*
// flags of the results present.
std::int32_t record_status(const RateRecord& record) noexcept;

// The same rule from the results alone (texts trimmed), for decoders that
// build no RateRecord.
inline std::int32_t status_of_results(std::string_view result_text, bool has_result_code,
                                      const float& value1, const float& value2) noexcept {
  const bool has_value1 = !is_absent_value(value1);
  if (!has_value1 && result_text == DELETE_MARKER) return STATUS_DELETED;
  std::int32_t status = 0;
  if (!result_text.empty()) status += HAS_RESULT_TEXT;
  if (has_result_code) status += HAS_RESULT_CODE;
  if (has_value1) status += HAS_VALUE1;
  if (!is_absent_value(value2)) status += HAS_VALUE2;
  return status;
}

// Builds a record, status included, from the 153 bytes of a file record.
// The path that the library itself was built with (RECORD_DECODER_PATH in
// its own sources), so that tests see the build's choice take effect.
DecoderPath record_decoder_path() noexcept;

// Texts are read the way RECORD_DECODER_PATH names.
void decode_record(const unsigned char* bytes, RateRecord& record) noexcept;

// The same with the byte loop, whichever path decode_record takes: the
// tests hold the two paths against each other.
void decode_record_portable(const unsigned char* bytes, RateRecord& record) noexcept;

}  // namespace unitrate
