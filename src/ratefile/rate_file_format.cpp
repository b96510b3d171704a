/*
 * Cuts the text out of a fixed-width field without copying it, so the result points into the
 * caller's bytes.
 */
#include "ratefile/rate_file_format.h"

#include <cstring>

#include "store/trim_blanks.h"

namespace unitrate {

std::string_view read_fixed_text(const unsigned char* field_start, std::size_t width) noexcept {
  const char* text = reinterpret_cast<const char*>(field_start);
  const void* nul = std::memchr(text, '\0', width);
  const std::size_t length =
      nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  // Blanks go after the cut at the NUL, so "AB", blank, NUL gives "AB".
  return trim_blanks(std::string_view(text, length));
}

}  // namespace unitrate
