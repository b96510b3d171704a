// The load that turns running out of memory into UNITRATE_LOAD_OUT_OF_MEMORY,
// as the Windows DLL's entry point does: built and tested here too, every
// allocation of a load failing in turn. The result carries the promises
// of the exception that it replaces. (tests/windows/ runs the same sweep
// through the Windows DLL under Wine; the entry point here still throws,
// which allocation_failure_test.cpp checks.)
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "lookup/lookup_rate.h"
#include "open_descriptors.h"
#include "ratefile/load_rate_file.h"
#include "store/rate_table.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::FailureKind;

// Records with keys of their own, enough for a second chunk of the table.
std::vector<RateFileRecord> records_from(int category, int count) {
  std::vector<RateFileRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(testing::rate_record(category + i % 37, i % 10, i, {"S"},
                                           "text " + std::to_string(i), "", 1.0F, -999.0F));
  }
  return records;
}

bool found_by_its_key(const RateStore& store, const RateFileRecord& r) {
  char text[29];
  char code[6];
  float v1 = 0;
  float v2 = 0;
  return lookup_rate(store, r.category, r.code, r.subcategory, "S", "", "", "", text, code, &v1,
                     &v2) == UNITRATE_HAS_RESULT_TEXT + UNITRATE_HAS_VALUE1 &&
         std::string(text, 28).rfind(r.result_text + " ", 0) == 0;
}

class OutOfMemoryResult : public ::testing::TestWithParam<FailureKind> {};

TEST_P(OutOfMemoryResult, EachAllocationOfALoadFailingGivesTheResultAndKeepsWhatWasFiled) {
  testing::ScratchDir dir;
  const std::string earlier_path = dir.file("earlier.dat");
  const std::string path = dir.file("new.dat");
  const std::vector<RateFileRecord> earlier = records_from(1000, 40);
  const std::vector<RateFileRecord> records =
      records_from(0, static_cast<int>(RateTable::CHUNK_RECORDS) + 300);
  testing::write_rate_file(earlier_path, {"OLD", "MET"}, earlier);
  testing::write_rate_file(path, {"NEW", "MET"}, records);
  const std::set<int> descriptors = testing::open_descriptors();

  std::size_t k = 1;
  for (;; ++k) {
    RateStore store;
    ASSERT_EQ(load_rate_file(store, earlier_path.c_str(), "OLD", 1, 0, 0), UNITRATE_LOAD_OK);
    testing::fail_allocation(k, GetParam());
    const int result = load_reporting_out_of_memory(store, path.c_str(), "NEW", 1, 0, 0);
    if (!testing::stop_failing().failure_reached) {
      EXPECT_EQ(result, UNITRATE_LOAD_OK);
      EXPECT_EQ(store.rates.size, earlier.size() + records.size());
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(k) + " failed");
    ASSERT_EQ(result, UNITRATE_LOAD_OUT_OF_MEMORY);
    EXPECT_EQ(testing::open_descriptors(), descriptors);

    // The earlier records, then a first part of this load's, in file order.
    ASSERT_GE(store.rates.size, earlier.size());
    const std::size_t filed = store.rates.size - earlier.size();
    ASSERT_LE(filed, records.size());
    for (const RateFileRecord& r : earlier) ASSERT_TRUE(found_by_its_key(store, r));
    for (std::size_t i = 0; i < filed; ++i) {
      ASSERT_EQ(filed_at(store.rates, static_cast<std::uint32_t>(earlier.size() + i)).record.code,
                records[i].code);
      ASSERT_TRUE(found_by_its_key(store, records[i])) << i;
    }
    if (filed < records.size()) {
      EXPECT_FALSE(found_by_its_key(store, records[filed]));
    }

    // A later load works.
    ASSERT_EQ(load_reporting_out_of_memory(store, path.c_str(), "NEW", 1, 0, 0), UNITRATE_LOAD_OK);
    for (std::size_t i = 0; i < records.size(); i += 97)
      ASSERT_TRUE(found_by_its_key(store, records[i]));
  }
  EXPECT_GT(k, 10U);
}

INSTANTIATE_TEST_SUITE_P(OnceAndFromThenOn, OutOfMemoryResult,
                         ::testing::Values(FailureKind::once, FailureKind::persistent));

}  // namespace
}  // namespace unitrate
