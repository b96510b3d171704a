#pragma once

#include <cstdint>

#include "store/rate_record.h"

namespace unitrate {

// True when a value stands for "absent": |value + 999| <= 1e-5, worked out
// in single precision. Only -999.0 itself passes; a NaN never does.
bool is_absent_value(float value) noexcept;

// The status of a record from what it holds: STATUS_DELETED for a
// "DELETE" result text without value1, otherwise the sum of the HAS_*
// flags of the results present.
std::int32_t record_status(const RateRecord& record) noexcept;

// Builds a record, status included, from the 153 bytes of a file record.
void decode_record(const unsigned char* bytes, RateRecord& record) noexcept;

}  // namespace unitrate
