#pragma once

#include <cstdint>
#include <set>

#include "store/fixed_text.h"
#include "store/rate_table.h"
#include "store/value_index.h"

namespace unitrate {

// Everything the library holds. The loader is its only writer; it only
// ever grows. The categories and subcategories met are kept as ordered
// sets (a tree: a file with many distinct values cannot make filing them
// quadratic).
struct RateStore {
  RateTable rates;
  std::set<std::int32_t> categories;
  std::set<std::int32_t> subcategories;
  FixedText<4> dataset_tag;
  FixedText<4> unit_system;
  std::int32_t load_mode = 0;
  // The same values as categories and subcategories, for the lookup's
  // membership test; the loader adds to both.
  ValueIndex category_index;
  ValueIndex subcategory_index;

  RateStore() = default;
  RateStore(const RateStore&) = delete;
  RateStore& operator=(const RateStore&) = delete;
  ~RateStore();
};

// The one store of the process, created empty on the first call (safely
// from several threads at once) and destroyed when the library is unloaded
// or the process ends.
RateStore& rate_store();

}  // namespace unitrate
