#pragma once

#include <cstddef>
#include <cstring>

namespace unitrate {

// Writes a result text into the caller's `buffer` as a field of exactly
// WIDTH characters, left-justified and padded with spaces, then a NUL:
// the bytes that snprintf(buffer, WIDTH + 1, "%-*s", WIDTH, text) produces
// for the text. A longer text is cut to WIDTH; exactly WIDTH + 1 bytes are
// written. No library call: the store keeps result texts blank-padded to
// at least WIDTH bytes (`padded`), so their first WIDTH bytes are the
// padded or cut field.
template <std::size_t WIDTH>
inline void copy_padded(char* buffer, const char* padded) noexcept {
  std::memcpy(buffer, padded, WIDTH);
  buffer[WIDTH] = '\0';
}

}  // namespace unitrate
