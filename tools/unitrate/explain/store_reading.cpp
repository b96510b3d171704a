#include "explain/store_reading.h"

#include "store/rate_table.h"

namespace unitrate::tool {

const std::set<std::int32_t>& store_categories(const RateStore& store) { return store.categories; }

const std::set<std::int32_t>& store_subcategories(const RateStore& store) {
  return store.subcategories;
}

std::size_t filed_record_count(const RateStore& store) { return store.rates.size; }

RateRecord filed_record(const RateStore& store, std::size_t position) {
  return filed_at(store.rates, static_cast<std::uint32_t>(position)).record;
}

void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out) {
  out = records_of(store.rates, key);
}

}  // namespace unitrate::tool
