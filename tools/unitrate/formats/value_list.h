#pragma once

#include <cstddef>
#include <string>

namespace unitrate::tool {

// The first `shown` of `values` (any range of integers), separated by
// ", ", and ", ..." when there are more: the short lists of values that
// messages quote.
template <typename Values>
std::string value_list(const Values& values, std::size_t shown) {
  std::string text;
  std::size_t n = 0;
  for (const auto value : values) {
    if (n == shown) return text + ", ...";
    text += (n++ == 0 ? "" : ", ") + std::to_string(value);
  }
  return text;
}

}  // namespace unitrate::tool
