#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ratefile/rate_file_writer.h"
#include "support/float_bits.h"  // the fixtures' values are compared by their bits

namespace unitrate::testing {

// A value that a record leaves out, as it is stored (-999.0).
inline constexpr float NONE = ABSENT_VALUE;

// A record with the given key and selectors and the given results;
// labels are filled so that no field is left at its default by accident.
RateFileRecord rate_record(std::int32_t category, std::int32_t subcategory, std::int32_t code,
                           std::vector<std::string> selectors, std::string result_text,
                           std::string result_code, float value1, float value2);

// Writes a rate file at `path` with this header and these records,
// followed by `tail` (extra bytes, e.g. a fragment).
void write_rate_file(const std::string& path, const RateFileHeader& header,
                     const std::vector<RateFileRecord>& records, const std::string& tail = "");

// The 153 bytes of one record.
std::string record_bytes(const RateFileRecord& record);

// Writes a file at `path` with exactly these bytes.
void write_rate_file_bytes(const std::string& path, const std::string& bytes);

}  // namespace unitrate::testing
