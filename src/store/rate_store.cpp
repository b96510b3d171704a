#include "store/rate_store.h"

namespace unitrate {

RateStore::~RateStore() {
  clear(rates);
  categories.clear();
  subcategories.clear();
}

// Defined out of line on purpose: a function-local static in an inline
// function or a template may become a unique global symbol, which keeps a
// shared library from ever being unloaded.
RateStore& rate_store() {
  static RateStore store;
  return store;
}

}  // namespace unitrate
