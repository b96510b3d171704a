#include "explain/store_reading.h"

#include <array>
#include <bit>
#include <cstddef>
#include <tuple>

namespace unitrate::tool {

namespace {

// Whether two records answer alike: the same triple, selectors, status,
// results and values.
bool records_alike(const RateRecord& a, const RateRecord& b) {
  const auto fields = [](const RateRecord& r) {
    return std::make_tuple(r.category, r.code, r.subcategory, r.selector1.view(),
                           r.selector2.view(), r.selector3.view(), r.selector4.view(), r.status,
                           r.result_text.view(), r.result_code.view(),
                           std::bit_cast<std::uint32_t>(r.value1),
                           std::bit_cast<std::uint32_t>(r.value2));
  };
  return fields(a) == fields(b);
}

}  // namespace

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
    alike = new_count < old_count && records_alike(old_records[new_count], r);
    ++new_count;
    return alike;
  });
  return alike && new_count == old_count;
}

void prefetch_key(const RateStore& store, RateKey key) noexcept {
  prefetch_key_records(store, key);
}

}  // namespace unitrate::tool
