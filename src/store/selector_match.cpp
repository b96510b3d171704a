#include "store/selector_match.h"

#include <string_view>

#include "store/trim_blanks.h"

namespace unitrate {

namespace {

static_assert(SELECTOR_BYTES < 255, "a stored selector length must never be 255");

void trim_selector(TrimmedSelectors& s, int i, const char* given) noexcept {
  const std::string_view t = trim_blanks(given);
  s.text[i] = t.data();
  s.length[i] = static_cast<std::uint8_t>(t.size() < 255 ? t.size() : 255);
}

}  // namespace

void trim_selectors(TrimmedSelectors& s, const char* const (&given)[4]) noexcept {
  for (int i = 0; i < 4; ++i) trim_selector(s, i, given[i]);
}

}  // namespace unitrate
