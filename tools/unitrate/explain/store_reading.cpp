#include "explain/store_reading.h"

namespace unitrate::tool {

const std::set<std::int32_t>& store_categories(const RateStore& store) { return store.categories; }

const std::set<std::int32_t>& store_subcategories(const RateStore& store) {
  return store.subcategories;
}

void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out) {
  out.clear();
  for_each_key_record(store, key, [&](const RateRecord& r) {
    // A key of many records gets room for all of them at once, so that its
    // list is not copied as it grows; most keys hold a few and are not
    // counted.
    if (out.size() == 64) out.reserve(key_record_count(store, key));
    out.push_back(r);
  });
}

void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys) {
  for_each_key(store, [&](RateKey key) { keys.push_back(key); });
}

void prefetch_key(const RateStore& store, RateKey key) noexcept {
  prefetch_key_records(store, key);
}

}  // namespace unitrate::tool
