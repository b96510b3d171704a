#include "store/selector_match.h"

#include <cstring>

namespace unitrate {

TrimmedText trim_selector(const char* text) noexcept {
  // Most texts have no blanks: then one compare at each end.
  if (may_be_blank(*text)) {
    while (is_space_or_tab(*text)) ++text;
  }
  std::size_t length = std::strlen(text);
  if (length != 0 && may_be_blank(text[length - 1])) {
    while (length != 0 && is_space_or_tab(text[length - 1])) --length;
  }
  return {text, static_cast<std::uint8_t>(length < 255 ? length : 255)};
}

}  // namespace unitrate
