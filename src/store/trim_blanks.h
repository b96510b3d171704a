#pragma once

#include <cstring>
#include <string_view>

#include "common/always_inline.h"

namespace unitrate {

// Leading and trailing blanks, space and tab, are what every text of the
// library loses before it is stored or compared; bytes inside stay.
constexpr bool is_space_or_tab(char c) noexcept { return c == ' ' || c == '\t'; }

// False for most bytes of a text with one compare: both blanks are at most
// a space, as unsigned bytes. A test to put before is_space_or_tab where
// blanks are rare.
constexpr bool may_be_blank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

// Returns the part of `text` between its first and last byte that is not
// a blank, or an empty view if there is none. The view points into
// `text`. Inline: the lookup trims four caller texts on every call.
inline std::string_view trim_blanks(std::string_view text) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space_or_tab(text[begin])) ++begin;
  while (end > begin && is_space_or_tab(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The same for a NUL-terminated text, which ends at its first NUL. The
// length comes from the C library's strlen, which measures many bytes
// per step; the blank tests then touch only the ends. Forced inline: the
// lookup trims inside its search, where strlen should be the only call.
UNITRATE_ALWAYS_INLINE std::string_view trim_blanks(const char* text) noexcept {
  // Most texts have no blanks: then one compare at each end.
  if (may_be_blank(*text)) [[unlikely]] {
    while (is_space_or_tab(*text)) ++text;
  }
  std::size_t length = std::strlen(text);
  if (length != 0 && may_be_blank(text[length - 1])) [[unlikely]] {
    while (length != 0 && is_space_or_tab(text[length - 1])) --length;
  }
  return {text, length};
}

}  // namespace unitrate
