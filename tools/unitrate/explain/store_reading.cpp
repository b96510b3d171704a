#include "explain/store_reading.h"

namespace unitrate::tool {

const std::set<std::int32_t>& store_categories(const RateStore& store) { return store.categories; }

const std::set<std::int32_t>& store_subcategories(const RateStore& store) {
  return store.subcategories;
}

void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out) {
  out.clear();
  // Reserved first: a key of many records is decoded without the list
  // growing and being copied along the way.
  out.reserve(key_record_count(store, key));
  for_each_key_record(store, key, [&](const RateRecord& r) { out.push_back(r); });
}

void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys) {
  for_each_key(store, [&](RateKey key) { keys.push_back(key); });
}

void prefetch_key(const RateStore& store, RateKey key) noexcept {
  prefetch_key_records(store, key);
}

}  // namespace unitrate::tool
