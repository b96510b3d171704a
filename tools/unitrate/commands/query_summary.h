#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "formats/query_table.h"

namespace unitrate {
struct RateStore;
}

namespace unitrate::tool {

// How one query's lookup ended, told apart by why nothing was found.
enum class LookupOutcome {
  found,                // a record with results
  deleted,              // the first match is a deletion marker (-1)
  without_result,       // the first match holds no result (0)
  unknown_category,     // the category is in no record (0)
  unknown_subcategory,  // the subcategory is in no record (0)
  key_without_records,  // no record under the key (0)
  selectors_differ,     // records under the key, none with these selectors (0)
};
inline constexpr std::size_t LOOKUP_OUTCOME_COUNT = 7;

// Why the lookup of `query` in `store` returned `result`.
LookupOutcome lookup_outcome(const RateStore& store, const Query& query, int result);

// The counts of a query run, and the summary line that query writes on
// standard error: "N rows: F found, D deletion markers, W without results,
// M not found (...), E with errors".
struct QuerySummary {
  std::array<long long, LOOKUP_OUTCOME_COUNT> outcomes{};
  long long errors = 0;

  void count(LookupOutcome outcome) { ++outcomes[static_cast<std::size_t>(outcome)]; }
  std::string text() const;
};

}  // namespace unitrate::tool
