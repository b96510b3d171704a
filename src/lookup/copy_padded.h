#pragma once

#include <cstddef>
#include <cstring>

#include "store/fixed_text.h"

namespace unitrate {

// Writes the stored text `source` into `buffer` as a field of exactly
// WIDTH characters, left-justified and padded with spaces, then a NUL:
// the bytes that snprintf(buffer, WIDTH + 1, "%-*s", WIDTH, text) produces
// for the text. A longer text is cut to WIDTH; exactly WIDTH + 1 bytes are
// written. No library call: a stored text is blank-padded already
// (FixedText), so its first WIDTH bytes are the padded or cut field.
template <std::size_t WIDTH, std::size_t W>
inline void copy_padded(char* buffer, const FixedText<W>& source) noexcept {
  static_assert(WIDTH < W);
  std::memcpy(buffer, source.bytes, WIDTH);
  buffer[WIDTH] = '\0';
}

}  // namespace unitrate
