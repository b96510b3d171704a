#include "store/store_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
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

TEST(StoreReading, FiledKeysComeInFilingOrderPastTheFirstBlockOfPlaces) {
  // More records than one block of the filing order holds, every third
  // of one long key, the rest of keys of their own, in two runs.
  RateStore store;
  std::vector<RateKey> expected;
  std::int32_t serial = 0;
  for (int run = 0; run < 2; ++run) {
    for (std::int32_t i = 0; i < 40'000; ++i) {
      const std::int32_t code = i % 3 == 0 ? 77 : 100'000 + i + 40'000 * run;
      file(store, numbered(5, 1, code, serial++));
      expected.push_back(make_rate_key(5, 1, code));
    }
  }
  std::vector<RateKey> keys{42};
  filed_keys(store, keys);
  EXPECT_EQ(keys, expected);
  std::size_t walked = 0;
  for_each_filed_record(store, [&](std::size_t position, const RateRecord& r) {
    ASSERT_EQ(r.value1, static_cast<float>(position));
    ++walked;
  });
  EXPECT_EQ(walked, expected.size());
  filed_keys(RateStore{}, keys);
  EXPECT_TRUE(keys.empty());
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

// A record of the triple with selector1 `selector`, marked by `serial` in
// value1 and in its second label.
RateRecord selected(std::int32_t category, std::int32_t subcategory, std::int32_t code,
                    const std::string& selector, std::int32_t serial) {
  RateRecord r = numbered(category, subcategory, code, serial);
  set_text(r.selector1, selector);
  return r;
}

// Each first record's selector1 and serial, ordered by the selector.
std::map<std::string, std::int32_t> firsts_of(const std::vector<RecordRef>& firsts) {
  std::map<std::string, std::int32_t> seen;
  for (const RecordRef f : firsts) {
    const AnswerFields fields = answer_fields(f);
    EXPECT_TRUE(
        seen.emplace(std::string(fields.selectors[0]), static_cast<std::int32_t>(fields.value1))
            .second)
        << fields.selectors[0] << " twice";
  }
  return seen;
}

TEST(StoreReading, ReadsTheRecordsThatLookupsAnswerWithInPlace) {
  // Key 2/2/77 gets 600 records of 100 selectors in two runs, the second
  // behind the first as a second load files it, each record between
  // records of other keys; one of them filed as 1/12/77, the same key.
  // The first of each selector is the one of the first run.
  const RateKey key = make_rate_key(2, 2, 77);
  const auto fill = [&](RateStore& store, std::int32_t serial_base, std::int32_t changed_serial) {
    std::int32_t serial = 0;
    std::int32_t other = 0;
    for (int run = 0; run < 2; ++run) {
      for (std::int32_t i = 0; i < 300; ++i) {
        const std::string selector = "S" + std::to_string(i % 100);
        RateRecord r = serial == 250 ? selected(1, 12, 77, selector, serial)
                                     : selected(2, 2, 77, selector, serial);
        if (serial == changed_serial) r.value1 = -1;
        set_text(r.label1, std::to_string(serial_base));  // read by no lookup
        file(store, r);
        ++serial;
        for (std::int32_t n = 0; n < 1 + serial_base; ++n) {
          file(store, selected(4, 2, 1000 + other++, selector, 0));
        }
      }
    }
  };
  RateStore store;
  fill(store, 0, -1);
  std::vector<RecordRef> firsts;
  std::vector<RecordTriple> triples;
  read_answering_records(store, key, firsts, triples);
  std::map<std::string, std::int32_t> expected;
  for (std::int32_t i = 0; i < 100; ++i) expected["S" + std::to_string(i)] = i;
  EXPECT_EQ(firsts_of(firsts), expected);
  std::sort(triples.begin(), triples.end());
  triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
  EXPECT_EQ(triples, (std::vector<RecordTriple>{{1, 77, 12}, {2, 77, 2}}));
  EXPECT_EQ(
      record_of(store, firsts.front()).label2.view(),
      "label " + std::to_string(static_cast<std::int32_t>(answer_fields(firsts.front()).value1)));

  // The same records filed between other neighbours answer alike; one
  // value changed, late in the list, or one record filed under the other
  // triple of the key, does not.
  RateStore same;
  fill(same, 2, -1);
  EXPECT_TRUE(same_answering_records(store, same, key));
  RateStore changed;
  fill(changed, 1, 599);
  EXPECT_FALSE(same_answering_records(store, changed, key));
  RateStore retripled;
  fill(retripled, 1, -1);
  file(retripled, selected(2, 2, 77, "S0", 600));
  file(store, selected(1, 12, 77, "S0", 600));
  EXPECT_FALSE(same_answering_records(store, retripled, key));
  EXPECT_FALSE(same_answering_records(store, RateStore{}, key));

  // Each first found in another store as a lookup finds it: in a long
  // list, in a few records of the key (two with one selector), and in a
  // store without the key.
  std::vector<RecordRef> found;
  find_same_selectors(changed, key, firsts, found);
  ASSERT_EQ(found.size(), firsts.size());
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    ASSERT_TRUE(found[i]);
    EXPECT_EQ(answer_fields(found[i]).selectors, answer_fields(firsts[i]).selectors);
    EXPECT_EQ(answer_fields(found[i]).value1, answer_fields(firsts[i]).value1);
    EXPECT_EQ(record_of(changed, found[i]).label1.view(), "1");
  }
  RateStore few;
  file(few, selected(2, 2, 77, "S7", 1));
  file(few, selected(2, 2, 1, "S3", 2));
  file(few, selected(2, 2, 77, "S3", 3));
  file(few, selected(2, 2, 77, "S7", 4));
  read_answering_records(few, key, firsts, triples);
  EXPECT_EQ(firsts_of(firsts), (std::map<std::string, std::int32_t>{{"S3", 3}, {"S7", 1}}));
  EXPECT_EQ(triples, (std::vector<RecordTriple>{{2, 77, 2}}));
  read_answering_records(store, key, firsts, triples);
  find_same_selectors(few, key, firsts, found);
  std::map<std::string, std::int32_t> found_few;
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (found[i]) {
      found_few[std::string(answer_fields(firsts[i]).selectors[0])] =
          static_cast<std::int32_t>(answer_fields(found[i]).value1);
    }
  }
  EXPECT_EQ(found_few, (std::map<std::string, std::int32_t>{{"S3", 3}, {"S7", 1}}));
  find_same_selectors(RateStore{}, key, firsts, found);
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](RecordRef r) { return bool(r); }), 0);
  EXPECT_TRUE(holds_many_records(store, key));
  EXPECT_FALSE(holds_many_records(few, key));
}

}  // namespace
}  // namespace unitrate
