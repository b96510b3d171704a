#include "lookup/long_list_search.h"

#include <cstddef>
#include <string_view>

#include "store/trim_blanks.h"

namespace unitrate {

const PackedRecord* find_in_long_list(const LongLists& lists, const LongList& list,
                                      const char* selector1, const char* selector2,
                                      const char* selector3, const char* selector4) noexcept {
  SelectorQuery selectors(selector1, selector2, selector3, selector4);
  const char* const given[4] = {selector1, selector2, selector3, selector4};
  std::string_view trimmed[4];
  for (std::size_t i = 0; i < 4; ++i) {
    trimmed[i] = trim_blanks(given[i]);
    // Longer than its field: no record holds it.
    if (trimmed[i].size() > SELECTOR_WIDTHS[i]) return nullptr;
  }
  return find_in_long_list(lists, list, selector_hash(trimmed),
                           [&](const PackedRecord& r) { return selectors.matches(r); });
}

}  // namespace unitrate
