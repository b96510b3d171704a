#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "store/fixed_text.h"

namespace unitrate {

// Writes `source` into `buffer` as a field of exactly `width` characters,
// left-justified and padded with spaces, then a NUL: the bytes that
// snprintf(buffer, width + 1, "%-*s", width, source) produces. A longer
// source is cut to `width`. Exactly width + 1 bytes are written.
void copy_padded(char* buffer, int width, std::string_view source) noexcept;

// The same for a stored text and a width below its capacity, without a
// library call: a stored text is blank-padded already (FixedText), so its
// first `WIDTH` bytes are the padded or cut field.
template <std::size_t WIDTH, std::size_t W>
inline void copy_padded(char* buffer, const FixedText<W>& source) noexcept {
  static_assert(WIDTH < W);
  std::memcpy(buffer, source.bytes, WIDTH);
  buffer[WIDTH] = '\0';
}

}  // namespace unitrate
