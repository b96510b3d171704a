#include "lookup/copy_padded.h"

#include <cstring>

namespace unitrate {

// Written out directly rather than through the formatted print: the bytes
// are the same, without parsing a format on every lookup.
void copy_padded(char* buffer, int width, std::string_view source) noexcept {
  // A negative width leaves no room at all, not even for the NUL: the
  // bounded print, given a buffer size of width + 1 <= 0, writes nothing.
  if (width < 0) return;
  const auto field = static_cast<std::size_t>(width);
  const std::size_t n = source.size() < field ? source.size() : field;
  if (n != 0) std::memcpy(buffer, source.data(), n);
  std::memset(buffer + n, ' ', field - n);
  buffer[field] = '\0';
}

}  // namespace unitrate
