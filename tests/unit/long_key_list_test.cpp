// Files in which some keys hold many records (more than the table keeps
// of one key, so that those get lists of their own): every record, every
// key's list and every lookup must be what the plain reference model of
// the fuzzers gives, over two loads, at the edge where a key just does or
// does not get a list, where the records a key has when it does repeat
// their selectors, and where the table grows while keys have lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The fuzzers' plain model, built into these tests too.
#include "../../fuzz/reference_model.h"
#include "lookup/lookup_rate.h"
#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_writer.h"
#include "store/long_lists.h"
#include "store/rate_table.h"
#include "store/store_reading.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

using fuzz::ModelFile;
using fuzz::ModelOutputs;
using fuzz::ModelStore;
using testing::rate_record;

constexpr const char* TAG = "SKW";

// Records of one key: selector tuples from a small vocabulary, so that
// many repeat (the first filed answers), among them deletions and
// statuses of 0; stored selectors padded with blanks now and then.
void add_key(std::vector<RateFileRecord>& out, std::int32_t category, std::int32_t subcategory,
             std::int32_t code, std::uint32_t count, std::uint32_t seed) {
  static const char* const FIRST[] = {"A", "B", "C3", "DDDD", "", "E"};
  static const char* const SECOND[] = {"x", "yy", "", "Long second selector text"};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t n = i * 7919U + seed;
    std::string s1 = FIRST[n % 6];
    if (n % 5 == 0 && !s1.empty() && s1.size() <= 2) s1 = " " + s1 + "\t";
    RateFileRecord r =
        rate_record(category, subcategory, code,
                    {s1, SECOND[(n / 6) % 4], std::to_string((n / 24) % 9), i % 3 == 0 ? "Q" : ""},
                    "text " + std::to_string(i), std::to_string(seed % 100),
                    static_cast<float>(i) + 0.5F, static_cast<float>(seed));
    if (n % 11 == 0) {
      r.result_text = "DELETE";
      r.value1 = ABSENT_VALUE;
    } else if (n % 13 == 0) {
      r.result_text.clear();
      r.result_code.clear();
      r.value1 = ABSENT_VALUE;
      r.value2 = ABSENT_VALUE;
    }
    out.push_back(std::move(r));
  }
}

// Records of one key whose selectors repeat among `distinct` tuples, in
// an order that brings them back early (the first records of the key
// already repeat), each with results of its own, so that the record that
// answers shows.
void add_repeating_key(std::vector<RateFileRecord>& out, std::int32_t category,
                       std::int32_t subcategory, std::int32_t code, std::uint32_t count,
                       std::uint32_t distinct, std::uint32_t seed) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t tuple = (i * i + seed) % distinct;
    RateFileRecord r = rate_record(category, subcategory, code,
                                   {"R" + std::to_string(tuple % 5), "", std::to_string(tuple / 5)},
                                   "seed " + std::to_string(seed) + " record " + std::to_string(i),
                                   "", static_cast<float>(i), ABSENT_VALUE);
    if ((i + seed) % 7 == 3) {
      r.result_text = "DELETE";
      r.value1 = ABSENT_VALUE;
    }
    out.push_back(std::move(r));
  }
}

// Reads bytes in memory as a stream of unknown size, so that a load
// cannot make room for its records beforehand and the table grows while
// the file is read.
struct UnsizedBytes {
  const std::string* bytes;
  std::size_t at = 0;
};

std::size_t read_unsized(void* source, unsigned char* into, std::size_t size) noexcept {
  auto& in = *static_cast<UnsizedBytes*>(source);
  const std::size_t n = std::min(size, in.bytes->size() - in.at);
  std::memcpy(into, in.bytes->data() + in.at, n);
  in.at += n;
  return n;
}

// Asks the store and the model the same lookup; they must agree on the
// result and on every byte written.
void expect_same_lookup(const RateStore& store, const ModelStore& model, std::int32_t category,
                        std::int32_t code, std::int32_t subcategory,
                        const std::string (&selectors)[4]) {
  char text[29 + 4];
  char result_code[6 + 4];
  float value1 = -1.0F;
  float value2 = -1.0F;
  std::memset(text, '#', sizeof text);
  std::memset(result_code, '#', sizeof result_code);
  const int result =
      lookup_rate(store, category, code, subcategory, selectors[0].c_str(), selectors[1].c_str(),
                  selectors[2].c_str(), selectors[3].c_str(), text, result_code, &value1, &value2);
  ModelOutputs want;
  const int expected =
      fuzz::model_lookup(model, category, code, subcategory, selectors[0].c_str(),
                         selectors[1].c_str(), selectors[2].c_str(), selectors[3].c_str(), want);
  const std::string where = std::to_string(category) + "/" + std::to_string(subcategory) + "/" +
                            std::to_string(code) + " [" + selectors[0] + "|" + selectors[1] + "|" +
                            selectors[2] + "|" + selectors[3] + "]";
  ASSERT_EQ(result, expected) << where;
  if (want.text_written) {
    ASSERT_EQ(std::string(text, 29), want.text) << where;
  } else {
    ASSERT_EQ(text[0], '#') << where;
  }
  if (want.code_written) {
    ASSERT_EQ(std::string(result_code, 6), want.code) << where;
  } else {
    ASSERT_EQ(result_code[0], '#') << where;
  }
  ASSERT_EQ(std::bit_cast<std::uint32_t>(value1),
            want.value1_written ? want.value1_bits : std::bit_cast<std::uint32_t>(-1.0F))
      << where;
  ASSERT_EQ(std::bit_cast<std::uint32_t>(value2),
            want.value2_written ? want.value2_bits : std::bit_cast<std::uint32_t>(-1.0F))
      << where;
}

// Every key's records, through the reading interface, are the model's
// records of that key in filing order.
void expect_same_lists(const RateStore& store, const ModelStore& model) {
  std::vector<std::int64_t> keys;
  for_each_key(store, [&](RateKey key) { keys.push_back(key); });
  std::size_t total = 0;
  for (const std::int64_t key : keys) {
    std::vector<std::size_t> want;
    for (std::size_t i = 0; i < model.records.size(); ++i) {
      if (fuzz::model_key(model.records[i]) == key) want.push_back(i);
    }
    std::size_t at = 0;
    for_each_key_record(store, key, [&](const RateRecord& r) {
      ASSERT_LT(at, want.size()) << key;
      const fuzz::ModelRecord& m = model.records[want[at++]];
      ASSERT_EQ(r.category, m.category) << key;
      ASSERT_EQ(r.subcategory, m.subcategory) << key;
      ASSERT_EQ(r.label1.view(), m.label1) << key;
      ASSERT_EQ(r.selector1.view(), m.selector1) << key;
      ASSERT_EQ(r.result_text.view(), m.result_text) << key;
      ASSERT_EQ(r.status, m.status) << key;
    });
    ASSERT_EQ(at, want.size()) << key;
    total += at;
  }
  EXPECT_EQ(total, model.records.size());
  ASSERT_EQ(filed_record_count(store), model.records.size());
  for_each_filed_record(store, [&](std::size_t position, const RateRecord& r) {
    ASSERT_EQ(r.code, model.records[position].code) << position;
    ASSERT_EQ(r.label2.view(), model.records[position].label2) << position;
  });
}

void expect_same_answers(const RateStore& store, const ModelStore& model) {
  expect_same_lists(store, model);
  for (const fuzz::ModelRecord& r : model.records) {
    const std::string exact[4] = {r.selector1, r.selector2, r.selector3, r.selector4};
    expect_same_lookup(store, model, r.category, r.code, r.subcategory, exact);
    const std::string blanks[4] = {" " + r.selector1, r.selector2 + "\t", "\t" + r.selector3 + " ",
                                   r.selector4};
    expect_same_lookup(store, model, r.category, r.code, r.subcategory, blanks);
    const std::string none[4] = {r.selector1, r.selector2, r.selector3, r.selector4 + "#"};
    expect_same_lookup(store, model, r.category, r.code, r.subcategory, none);
    // Longer than the first selector's field: no record can hold it.
    const std::string too_long[4] = {r.selector1 + std::string(40, 'Z'), r.selector2, r.selector3,
                                     r.selector4};
    expect_same_lookup(store, model, r.category, r.code, r.subcategory, too_long);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(LongKeyLists, AnswerAsThePlainModelOverTwoLoads) {
  // One key with many records, keys right at the table's limit and one
  // past it, one key made by two triples, keys whose first records
  // already repeat their selectors, many keys that just get a list, and
  // keys with a few records, all interleaved in the file.
  constexpr std::uint32_t LIMIT = TABLE_RECORDS_PER_KEY;
  std::vector<std::vector<RateFileRecord>> keys(9);
  add_key(keys[0], 3, 1, 500, 2000, 1);
  add_key(keys[1], 3, 1, 501, LIMIT, 2);
  add_key(keys[2], 3, 1, 502, LIMIT + 1, 3);
  add_key(keys[3], 2, 2, 9, 40, 4);
  add_key(keys[4], 1, 12, 9, 40, 5);  // the key of 2/2/9
  for (std::int32_t code = 0; code < 300; ++code) {
    add_key(keys[5], 4, code % 10, 1000 + code, 1 + static_cast<std::uint32_t>(code) % 3,
            static_cast<std::uint32_t>(code));
  }
  add_repeating_key(keys[6], 5, 0, 600, 300, 4, 1);
  add_repeating_key(keys[6], 5, 0, 601, LIMIT + 1, 3, 2);
  add_repeating_key(keys[7], 5, 0, 602, LIMIT, 2, 3);
  for (std::int32_t code = 0; code < 200; ++code) {
    add_repeating_key(keys[8], 6, 1, 2000 + code, LIMIT + 1 + static_cast<std::uint32_t>(code) % 4,
                      3 + static_cast<std::uint32_t>(code) % 9, static_cast<std::uint32_t>(code));
  }
  std::vector<RateFileRecord> first;
  std::vector<std::size_t> next(keys.size(), 0);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      for (std::size_t n = 0; n < (k == 0 ? 5 : 1) && next[k] < keys[k].size(); ++n) {
        first.push_back(keys[k][next[k]++]);
        more = true;
      }
    }
  }
  // The second file: new records behind the first ones, under the same
  // keys, some with selectors the first file has (which must not win),
  // and keys that get their lists only now.
  std::vector<RateFileRecord> second;
  add_key(second, 3, 1, 500, 700, 9);
  add_key(second, 3, 1, 501, 3, 10);
  add_key(second, 3, 1, 503, LIMIT + 5, 11);
  add_repeating_key(second, 5, 0, 600, 50, 6, 12);
  add_repeating_key(second, 5, 0, 602, 5, 3, 13);
  for (std::int32_t code = 0; code < 200; code += 3) {
    add_repeating_key(second, 6, 1, 2000 + code, 4, 5, static_cast<std::uint32_t>(code) + 1);
  }

  // Loaded as a file, whose size makes room for its records at once, and
  // as a stream of unknown size, for which the table grows again and
  // again, moving the records of keys with lists and those they moved
  // from.
  for (const bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "a file of known size" : "a stream of unknown size");
    testing::ScratchDir dir;
    const std::string file = dir.rate_file();
    RateStore store;
    ModelStore model;
    for (const std::vector<RateFileRecord>* records : {&first, &second}) {
      const std::string bytes = encode_rate_file({TAG, "MET"}, *records);
      int result = 0;
      if (sized) {
        testing::write_rate_file_bytes(file, bytes);
        result = load_rate_file(store, file.c_str(), TAG, 1, 0, 0);
      } else {
        UnsizedBytes source{&bytes};
        RateFileInput input(read_unsized, &source, 0);
        result = load_rate_file(store, input, TAG, 1, 0, 0);
      }
      ASSERT_EQ(result, fuzz::model_load(model, ModelFile{true, bytes}, TAG, 1, 0, 0));
    }
    EXPECT_GT(store.rates.long_lists.lists.size(), 200U);  // the cases under test are there
    EXPECT_GT(store.rates.long_lists.size, 0U);
    expect_same_answers(store, model);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(LongKeyLists, KeysThatJustGetListsFillTheTableWithMovedSlots) {
  // Keys of one record more than the table keeps, one after another, each
  // with selectors of its own: each key's first records stay behind as
  // moved slots when its list is made, so that a load that made room for
  // the file's records runs out of it and grows the table while it reads.
  constexpr std::uint32_t PER_KEY = TABLE_RECORDS_PER_KEY + 1;
  std::vector<RateFileRecord> records;
  for (std::int32_t code = 0; code < 600; ++code) {
    add_repeating_key(records, 7, 2, code, PER_KEY, PER_KEY, static_cast<std::uint32_t>(code));
  }
  testing::ScratchDir dir;
  const std::string file = dir.rate_file();
  const std::string bytes = encode_rate_file({TAG, "MET"}, records);
  testing::write_rate_file_bytes(file, bytes);
  RateStore store;
  ModelStore model;
  reserve_records(store.rates, records.size());
  const std::uint32_t groups = store.rates.slots.groups;
  ASSERT_EQ(load_rate_file(store, file.c_str(), TAG, 1, 0, 0),
            fuzz::model_load(model, ModelFile{true, bytes}, TAG, 1, 0, 0));
  EXPECT_GT(store.rates.slots.groups, groups);  // the case under test is there
  EXPECT_EQ(store.rates.long_lists.lists.size(), 600U);
  expect_same_answers(store, model);
}

}  // namespace
}  // namespace unitrate
