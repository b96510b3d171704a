#pragma once

#include <optional>
#include <string>

#include "formats/query_table.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

// For a lookup that found nothing: whether swapping two of its three
// integers would have found a record with its selectors, as one finding
// ("swapping code and subcategory finds a record: ..."), since the
// arguments' order (category, code, subcategory) is not the key's
// (category, subcategory, code), and a dump lists the key's.
std::optional<std::string> key_order_hint(const RateStore& store, const Query& query);

}  // namespace unitrate::tool
