/*
 * Repeats a failed lookup with two of its three integers exchanged, and words the first exchange
 * that finds something as a hint. The order of SWAPS decides which one is reported when several
 * would succeed.
 */
#include "explain/key_order_hint.h"

#include <array>
#include <cstdint>

namespace unitrate::tool {

std::optional<std::string> key_order_hint(const RateStore& store, const Query& query) {
  struct Swap {
    const char* names;
    std::int32_t Query::*first;
    std::int32_t Query::*second;
  };
  static constexpr std::array<Swap, 3> SWAPS = {{
      {"code and subcategory", &Query::code, &Query::subcategory},
      {"category and code", &Query::category, &Query::code},
      {"category and subcategory", &Query::category, &Query::subcategory},
  }};
  for (const Swap& swap : SWAPS) {
    // Equal numbers swap to the same query, which has already missed.
    if (query.*swap.first == query.*swap.second) continue;
    Query swapped = query;
    swapped.*swap.first = query.*swap.second;
    swapped.*swap.second = query.*swap.first;
    LookupAnswer answer;
    answer_query(store, swapped, answer);
    // Only 0 is a miss: a deletion marker's -1 counts as found.
    if (answer.result == 0) continue;
    return "swapping " + std::string(swap.names) + " finds a record: category " +
           std::to_string(swapped.category) + ", code " + std::to_string(swapped.code) +
           ", subcategory " + std::to_string(swapped.subcategory) + " gives " +
           std::to_string(answer.result) +
           " (the arguments come in the order category, code, subcategory)";
  }
  return std::nullopt;
}

}  // namespace unitrate::tool
