#pragma once

#include <cstddef>

namespace unitrate::tool {

// The most one row of an input table may hold, in CSV and in JSON Lines.
// A rate table's widest row (every text byte a doubled quote in CSV, or a
// six-byte escape in JSON, every real at its longest) is under 1,000
// bytes in 14 fields; a row far beyond that is not a table the tool
// reads, and is refused before it fills memory.
inline constexpr std::size_t ROW_BYTES_MOST = std::size_t{64} * 1024;
inline constexpr std::size_t ROW_FIELDS_MOST = 1024;

}  // namespace unitrate::tool
