#include "explain/store_reading.h"

#include <array>
#include <cstddef>

#include "diff/record_fields.h"

namespace unitrate::tool {

const std::set<std::int32_t>& store_categories(const RateStore& store) { return store.categories; }

const std::set<std::int32_t>& store_subcategories(const RateStore& store) {
  return store.subcategories;
}

void key_records(const RateStore& store, RateKey key, std::vector<RateRecord>& out) {
  out.clear();
  for_each_key_record(store, key, [&](const RateRecord& r) { out.push_back(r); });
}

void append_filed_keys(const RateStore& store, std::vector<RateKey>& keys) {
  for_each_key(store, [&](RateKey key) { keys.push_back(key); });
}

bool key_records_alike(const RateStore& before, const RateStore& after, RateKey key) {
  // The lists of most keys are short; a longer one is left to the caller.
  constexpr std::size_t MOST = 16;
  std::array<RateRecord, MOST> old_records;
  std::size_t old_count = 0;
  bool too_many = false;
  for_each_key_record(before, key, [&](const RateRecord& r) {
    if (old_count == MOST) {
      too_many = true;
      return false;
    }
    old_records[old_count++] = r;
    return true;
  });
  if (too_many || old_count == 0) return false;
  std::size_t new_count = 0;
  bool alike = true;
  for_each_key_record(after, key, [&](const RateRecord& r) {
    alike = new_count < old_count && same_fields(old_records[new_count], r, /*answers_only=*/true);
    ++new_count;
    return alike;
  });
  return alike && new_count == old_count;
}

void prefetch_key(const RateStore& store, RateKey key) noexcept {
  prefetch_key_records(store, key);
}

}  // namespace unitrate::tool
