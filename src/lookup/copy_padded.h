#pragma once

#include <string_view>

namespace unitrate {

// Writes `source` into `buffer` as a field of exactly `width` characters,
// left-justified and padded with spaces, then a NUL: the bytes that
// snprintf(buffer, width + 1, "%-*s", width, source) produces. A longer
// source is cut to `width`. Exactly width + 1 bytes are written.
void copy_padded(char* buffer, int width, std::string_view source) noexcept;

}  // namespace unitrate
