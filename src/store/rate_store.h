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

// The one store of the process, empty until a load, and destroyed when the
// library is unloaded or the process ends. Safe to ask for from several
// threads at once, also the first time.
#if defined(_WIN32)
RateStore& rate_store();
#else
// Made by the library's static initialisation, before any of its
// functions can be called: each lookup then gets the store without a call
// or a test of a guard.
extern RateStore process_store;
inline RateStore& rate_store() noexcept { return process_store; }
#endif

}  // namespace unitrate
