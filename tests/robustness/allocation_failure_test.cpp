// Every allocation of a load, of a lookup and of the very first call made
// to fail in turn, once and persistently. After each failure: the
// std::bad_alloc reached the caller, no descriptor is left open, what was
// filed before it is intact and found, and later loads and lookups work.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "lookup/lookup_rate.h"
#include "open_descriptors.h"
#include "ratefile/load_rate_file.h"
#include "store/rate_table.h"
#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::FailureKind;
using testing::rate_record;

constexpr float NO = -999.0F;

// Records that are each found by their own key and selectors: enough of
// them to need a second chunk of the table, several read blocks and many
// map and set allocations along the way. Every 50th is filed under one
// key, which gets more records than the table keeps of a key: its list of
// its own is made, and grows, along the way too.
std::vector<RateFileRecord> many_records(int count, int category_offset) {
  std::vector<RateFileRecord> records;
  for (int i = 0; i < count; ++i) {
    const bool crowded = i % 50 == 0;
    records.push_back(rate_record(
        category_offset + (crowded ? 0 : i % 37), crowded ? 0 : i % 10, crowded ? 999'999 : i,
        {crowded ? "L" + std::to_string(i / 50) : "S" + std::to_string(i % 100)},
        "text " + std::to_string(i), i % 3 == 0 ? "C" : "", static_cast<float>(i),
        i % 2 ? NO : 1.0F));
  }
  return records;
}

const int LOAD_RECORDS = static_cast<int>(RateTable::CHUNK_RECORDS) + 300;

// The lookup of a record by its own key and selectors gives its status
// and outputs (the lists' first records are these ones).
::testing::AssertionResult found(const RateStore& store, const RateFileRecord& r) {
  char text[29];
  char code[6];
  float v1 = 0, v2 = 0;
  const int status = lookup_rate(store, r.category, r.code, r.subcategory, r.selector1.c_str(),
                                 r.selector2.c_str(), r.selector3.c_str(), r.selector4.c_str(),
                                 text, code, &v1, &v2);
  const int want = (r.result_text.empty() ? 0 : 8) + (r.result_code.empty() ? 0 : 4) +
                   (r.value1 == NO ? 0 : 2) + (r.value2 == NO ? 0 : 1);
  if (status != want) {
    return ::testing::AssertionFailure() << "record " << r.code << ": status " << status;
  }
  if ((want & 8) != 0 && std::string(text, 28).rfind(r.result_text, 0) != 0) {
    return ::testing::AssertionFailure() << "record " << r.code << ": text " << text;
  }
  if ((want & 2) != 0 && v1 != r.value1) {
    return ::testing::AssertionFailure() << "record " << r.code << ": value1 " << v1;
  }
  return ::testing::AssertionSuccess();
}

// The first `count` records of the table, from position `from`, are the
// given ones in order.
::testing::AssertionResult filed_in_order(const RateStore& store, std::uint32_t from,
                                          const std::vector<RateFileRecord>& records,
                                          std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const RateRecord& r = filed_at(store.rates, from + i).record;
    const RateFileRecord& w = records[i];
    if (r.category != w.category || r.code != w.code || r.subcategory != w.subcategory ||
        r.selector1.view() != w.selector1 || r.result_text.view() != w.result_text) {
      return ::testing::AssertionFailure() << "position " << from + i << " is not record " << i;
    }
    if (!store.categories.contains(r.category) || !store.subcategories.contains(r.subcategory)) {
      return ::testing::AssertionFailure() << "record " << i << " is missing from the sets";
    }
  }
  return ::testing::AssertionSuccess();
}

class EveryAllocationFails : public ::testing::TestWithParam<FailureKind> {};

TEST_P(EveryAllocationFails, InALoadOnTopOfAnEarlierOne) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  const std::vector<RateFileRecord> earlier = many_records(50, 1000);
  const std::vector<RateFileRecord> records = many_records(LOAD_RECORDS, 0);
  const std::string earlier_file = encode_rate_file({"OLD", ""}, earlier);
  const std::string file = encode_rate_file({"NEW", "MET"}, records);
  const std::set<int> descriptors = testing::open_descriptors();

  std::size_t k = 1;
  for (;; ++k) {
    RateStore store;
    testing::write_rate_file_bytes(path, earlier_file);
    ASSERT_EQ(load_rate_file(store, path.c_str(), "OLD", 0, 7, 0), 1);
    testing::write_rate_file_bytes(path, file);

    bool threw = false;
    int result = 99;
    testing::fail_allocation(k, GetParam());
    try {
      result = load_rate_file(store, path.c_str(), "NEW", 1, 1, 0);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const testing::AllocationReport report = testing::stop_failing();
    if (!report.failure_reached) {
      ASSERT_FALSE(threw);
      EXPECT_EQ(result, 1);
      EXPECT_EQ(store.rates.size, earlier.size() + records.size());
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(k) + " failed");
    ASSERT_TRUE(threw) << "the allocation failure did not reach the caller";
    EXPECT_EQ(testing::open_descriptors(), descriptors);

    // The earlier load's records and state, then what this one filed.
    ASSERT_GE(store.rates.size, earlier.size());
    const auto filed = static_cast<std::uint32_t>(store.rates.size - earlier.size());
    ASSERT_LE(filed, records.size());
    EXPECT_TRUE(filed_in_order(store, 0, earlier, static_cast<std::uint32_t>(earlier.size())));
    EXPECT_TRUE(filed_in_order(store, static_cast<std::uint32_t>(earlier.size()), records, filed));
    for (const RateFileRecord& r : earlier) ASSERT_TRUE(found(store, r));
    for (std::uint32_t i = 0; i < filed; ++i) ASSERT_TRUE(found(store, records[i]));
    if (store.dataset_tag.view() == "OLD") {
      // Failed before the header was taken: nothing of this load is there.
      EXPECT_EQ(filed, 0U);
      EXPECT_EQ(store.load_mode, 7);
    } else {
      EXPECT_EQ(store.dataset_tag.view(), "NEW");
      EXPECT_EQ(store.unit_system.view(), "MET");
      EXPECT_EQ(store.load_mode, 1);
    }

    // A later load works and appends behind what is there.
    ASSERT_EQ(load_rate_file(store, path.c_str(), "NEW", 1, 0, 0), 1);
    EXPECT_EQ(store.rates.size, earlier.size() + filed + records.size());
    EXPECT_TRUE(filed_in_order(store, static_cast<std::uint32_t>(earlier.size()) + filed, records,
                               static_cast<std::uint32_t>(records.size())));
    for (std::size_t i = 0; i < records.size(); i += 97) ASSERT_TRUE(found(store, records[i]));
  }
  // The loop reached every allocation of the load; there are several.
  RecordProperty("allocations_failed_in_turn", std::to_string(k - 1));
  EXPECT_GT(k, 10U);
}

TEST_P(EveryAllocationFails, InAScanOnlyLoad) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  const std::vector<RateFileRecord> records = many_records(400, 0);
  testing::write_rate_file_bytes(path, encode_rate_file({"T", ""}, records));
  const std::set<int> descriptors = testing::open_descriptors();
  std::size_t k = 1;
  for (;; ++k) {
    RateStore store;
    bool threw = false;
    testing::fail_allocation(k, GetParam());
    try {
      load_rate_file(store, path.c_str(), "T", 0, 0, 1);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!testing::stop_failing().failure_reached) break;
    SCOPED_TRACE("allocation " + std::to_string(k) + " failed");
    ASSERT_TRUE(threw);
    EXPECT_EQ(testing::open_descriptors(), descriptors);
    EXPECT_EQ(store.rates.size, 0U);
    ASSERT_EQ(load_rate_file(store, path.c_str(), "T", 0, 0, 1), 1);
    EXPECT_EQ(store.categories.size(), 37U);
    EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{0}));
  }
  RecordProperty("allocations_failed_in_turn", std::to_string(k - 1));
  EXPECT_GT(k, 1U);
}

TEST_P(EveryAllocationFails, NeverInALookup) {
  // A lookup allocates nothing, so there is no allocation to fail: the
  // failure armed for the first allocation is never reached.
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  const std::vector<RateFileRecord> records = many_records(300, 0);
  testing::write_rate_file_bytes(path, encode_rate_file({"T", ""}, records));
  RateStore store;
  ASSERT_EQ(load_rate_file(store, path.c_str(), "T", 0, 0, 0), 1);
  std::vector<int> results;
  results.reserve(2 * records.size());
  char text[29];
  char code[6];
  float v1, v2;
  testing::fail_allocation(1, GetParam());
  for (const RateFileRecord& r : records) {
    const std::string padded = " " + r.selector1 + "\t";
    results.push_back(lookup_rate(store, r.category, r.code, r.subcategory, padded.c_str(), "", "",
                                  "", text, code, &v1, &v2));
    results.push_back(lookup_rate(store, r.category, r.code + 1, r.subcategory, "x", "", "", "",
                                  text, code, &v1, &v2));
  }
  const testing::AllocationReport report = testing::stop_failing();
  EXPECT_EQ(report.allocations, 0U);
  EXPECT_FALSE(report.failure_reached);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_GT(results[2 * i], 0) << i;
  }
}

TEST_P(EveryAllocationFails, NeverWhenTheStoreIsCreated) {
  // The store starts with every member empty and allocates nothing, so
  // creating it cannot fail. No other test of this program creates the
  // process's store, so this is its first use.
  testing::fail_allocation(1, GetParam());
  RateStore& store = rate_store();
  const testing::AllocationReport report = testing::stop_failing();
  EXPECT_EQ(report.allocations, 0U);
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_EQ(&rate_store(), &store);
}

// Through the real shared library, each attempt in a fresh copy so that
// the failing call is the one that creates the store.
TEST_P(EveryAllocationFails, InTheFirstCallThroughTheLibrary) {
  testing::CurrentScratchDir dir;
  const std::vector<RateFileRecord> records = many_records(500, 0);
  testing::write_rate_file_bytes(UNITRATE_FILE_NAME, encode_rate_file({"T", ""}, records));
  const std::set<int> descriptors = testing::open_descriptors();

  // The first call a lookup: it reaches no allocation at all.
  {
    testing::LibraryUnderTest library;
    testing::LookupOutputs out;
    testing::fail_allocation(1, GetParam());
    const int result = testing::lookup(library, {1, 1, 1, "S1"}, out);
    const testing::AllocationReport report = testing::stop_failing();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(report.failure_reached);
    EXPECT_EQ(report.allocations, 0U);
  }

  // The first call a load.
  std::size_t k = 1;
  for (;; ++k) {
    testing::LibraryUnderTest library;
    bool threw = false;
    int result = 99;
    testing::fail_allocation(k, GetParam());
    try {
      result = library.load("T", 0, 0, 0);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!testing::stop_failing().failure_reached) {
      EXPECT_EQ(result, 1);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(k) + " failed");
    ASSERT_TRUE(threw) << "std::bad_alloc did not leave the entry point";
    EXPECT_EQ(testing::open_descriptors(), descriptors);
    // The store exists and works: a lookup of the last record answers
    // with nothing, or with the record if the failure came after it.
    testing::LookupOutputs out;
    const RateFileRecord& last = records.back();
    const int answer =
        testing::lookup(library, {last.category, last.code, last.subcategory, "S99"}, out);
    EXPECT_TRUE(answer == 0 || answer == 8 + 2) << answer;
    ASSERT_EQ(library.load("T", 0, 0, 0), 1);
    for (std::size_t i = 0; i < records.size(); i += 7) {
      const RateFileRecord& r = records[i];
      testing::LookupOutputs o;
      EXPECT_GT(
          testing::lookup(library, {r.category, r.code, r.subcategory, r.selector1.c_str()}, o), 0)
          << i;
    }
  }
  RecordProperty("allocations_failed_in_turn", std::to_string(k - 1));
  EXPECT_GT(k, 3U);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryAllocationFails,
                         ::testing::Values(FailureKind::once, FailureKind::persistent),
                         [](const ::testing::TestParamInfo<FailureKind>& info) {
                           return info.param == FailureKind::once ? "Once" : "Persistent";
                         });

}  // namespace
}  // namespace unitrate
