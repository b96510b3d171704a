#pragma once

#include <cstdint>

#include "store/rate_record.h"

// The decoder reads text fields 16 bytes at a time with SSE2 where the
// target has it (every x86-64 build), else one byte at a time. Building
// with UNITRATE_PORTABLE_DECODER (CMake option of the same name) takes the
// byte loop everywhere, so that it is tested on x86-64 too.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(UNITRATE_PORTABLE_DECODER)
#  define UNITRATE_SSE2_DECODER 1
#endif

namespace unitrate {

enum class DecoderPath { sse2, portable };

#ifdef UNITRATE_SSE2_DECODER
inline constexpr DecoderPath RECORD_DECODER_PATH = DecoderPath::sse2;
#else
inline constexpr DecoderPath RECORD_DECODER_PATH = DecoderPath::portable;
#endif

// True when a value stands for "absent": |value + 999| <= 1e-5, worked out
// in single precision. Only -999.0 itself passes; a NaN never does.
bool is_absent_value(float value) noexcept;

// The status of a record from what it holds: STATUS_DELETED for a
// "DELETE" result text without value1, otherwise the sum of the HAS_*
// flags of the results present.
std::int32_t record_status(const RateRecord& record) noexcept;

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
