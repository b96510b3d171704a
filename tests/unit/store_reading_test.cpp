#include "store/store_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/rate_table.h"

namespace unitrate {
namespace {

template <std::size_t W>
void set_text(FixedText<W>& field, std::string_view text) {
  std::memcpy(field.bytes, text.data(), text.size());
  field.length = static_cast<std::uint8_t>(text.size());
}

// A record of `key`'s triple, marked by its serial number (in value1 and
// in its second label, which lies outside what a lookup reads).
RateRecord numbered(std::int32_t category, std::int32_t subcategory, std::int32_t code,
                    std::int32_t serial) {
  RateRecord r;
  r.category = category;
  r.subcategory = subcategory;
  r.code = code;
  r.value1 = static_cast<float>(serial);
  r.status = HAS_VALUE1;
  set_text(r.selector1, "S");
  set_text(r.label2, "label " + std::to_string(serial));
  return r;
}

void file(RateStore& store, const RateRecord& r) {
  file_record(store.rates, make_rate_key(r.category, r.subcategory, r.code), r);
}

std::vector<std::int32_t> serials_of(const RateStore& store, RateKey key) {
  std::vector<std::int32_t> serials;
  for_each_key_record(store, key, [&](const RateRecord& r) {
    EXPECT_EQ(r.label2.view(), "label " + std::to_string(static_cast<std::int32_t>(r.value1)));
    serials.push_back(static_cast<std::int32_t>(r.value1));
  });
  return serials;
}

TEST(StoreReading, KeyRecordsComeInFilingOrderWithEveryField) {
  // One key with many records beside keys with one each, filed
  // interleaved; then a second run behind them, as a second load files.
  RateStore store;
  std::vector<std::int32_t> big;
  std::int32_t serial = 0;
  for (int run = 0; run < 2; ++run) {
    for (std::int32_t i = 0; i < 3000; ++i) {
      big.push_back(serial);
      file(store, numbered(4, 2, 77, serial++));
      file(store, numbered(4, 2, 1000 + i + 3000 * run, serial++));
    }
  }
  EXPECT_EQ(serials_of(store, make_rate_key(4, 2, 77)), big);
  EXPECT_EQ(serials_of(store, make_rate_key(4, 2, 1000)), std::vector<std::int32_t>{1});
  EXPECT_EQ(serials_of(store, make_rate_key(4, 2, 1000 + 3000)), std::vector<std::int32_t>{6001});
  EXPECT_TRUE(serials_of(store, make_rate_key(4, 2, 78)).empty());
  EXPECT_TRUE(serials_of(RateStore{}, 0).empty());
  // The counts, from the key's long list and from the table's slots.
  EXPECT_EQ(key_record_count(store, make_rate_key(4, 2, 77)), big.size());
  EXPECT_EQ(key_record_count(store, make_rate_key(4, 2, 1000)), 1U);
  EXPECT_EQ(key_record_count(store, make_rate_key(4, 2, 78)), 0U);
  EXPECT_EQ(key_record_count(RateStore{}, 0), 0U);

  ASSERT_EQ(filed_record_count(store), static_cast<std::size_t>(serial));
  std::size_t expected = 0;
  for_each_filed_record(store, [&](std::size_t position, const RateRecord& r) {
    ASSERT_EQ(position, expected++);
    ASSERT_EQ(r.value1, static_cast<float>(position));
    // The key read alone, from the long list or from the table.
    ASSERT_EQ(filed_key(store, position), make_rate_key(r.category, r.subcategory, r.code));
  });
  EXPECT_EQ(filed_record(store, 2).code, 77);
}

TEST(StoreReading, GivesBackTriplesThatTheKeyDoesNot) {
  // Category 1 with subcategory 12 and category 2 with subcategory 2 make
  // one key: its list holds both, each with its own triple.
  RateStore store;
  file(store, numbered(2, 2, 5, 0));
  file(store, numbered(1, 12, 5, 1));
  std::vector<std::int32_t> subcategories;
  for_each_key_record(store, make_rate_key(2, 2, 5),
                      [&](const RateRecord& r) { subcategories.push_back(r.subcategory); });
  EXPECT_EQ(subcategories, (std::vector<std::int32_t>{2, 12}));
  EXPECT_EQ(key_record_count(store, make_rate_key(2, 2, 5)), 2U);
}

TEST(StoreReading, AVisitThatSaysFalseEndsTheWalk) {
  RateStore store;
  for (std::int32_t serial = 0; serial < 10; ++serial) file(store, numbered(1, 1, 1, serial));
  std::vector<std::int32_t> seen;
  for_each_key_record(store, make_rate_key(1, 1, 1), [&](const RateRecord& r) {
    seen.push_back(static_cast<std::int32_t>(r.value1));
    return seen.size() < 3;
  });
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(StoreReading, VisitsEveryKeyOnce) {
  RateStore store;
  std::vector<RateKey> filed;
  std::int32_t serial = 0;
  for (std::int32_t code = 0; code < 500; ++code) {
    // Key `code` gets code % 7 + 1 records.
    for (std::int32_t n = 0; n <= code % 7; ++n) file(store, numbered(3, 0, code, serial++));
    filed.push_back(make_rate_key(3, 0, code));
  }
  std::vector<RateKey> visited;
  for_each_key(store, [&](RateKey key) { visited.push_back(key); });
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, filed);

  std::size_t none = 0;
  for_each_key(RateStore{}, [&](RateKey) { ++none; });
  EXPECT_EQ(none, 0U);
}

}  // namespace
}  // namespace unitrate
