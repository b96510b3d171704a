// The loader on a store of its own, where the state that no entry point
// shows (tag, unit system, mode, the sets, the raw lists) can be checked.
#include "ratefile/load_rate_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

using testing::rate_record;
using testing::write_rate_file;
using testing::write_rate_file_bytes;

std::vector<RateFileRecord> two_records() {
  return {rate_record(0, 1, 100, {"A"}, "zero", "Z", 1.0F, 2.0F),
          rate_record(7, 2, 200, {"B"}, "seven", "", -999.0F, -999.0F)};
}

std::size_t list_length(const RateStore& store, int category, int subcategory, int code) {
  std::size_t n = 0;
  for (const FiledRecord* f = first_record(store.rates, make_rate_key(category, subcategory, code));
       f != nullptr; f = next_record(store.rates, *f)) {
    ++n;
  }
  return n;
}

// A store that earlier loads already filled, to see what each outcome
// changes and what it leaves.
class LoaderOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    write_rate_file({"OLD", ""}, {rate_record(5, 5, 5, {}, "old", "", 1.0F, 1.0F)});
    ASSERT_EQ(load_rate_file(store, "OLD", 0, 9, 0), 1);
  }

  void expect_unchanged_since_setup(const std::string& tag) const {
    EXPECT_EQ(store.dataset_tag.view(), tag);
    EXPECT_EQ(store.unit_system.view(), "");
    EXPECT_EQ(store.load_mode, 9);
    EXPECT_EQ(store.rates.size, 1U);
    EXPECT_EQ(store.categories, (std::set<std::int32_t>{5}));
    EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{5}));
  }

  testing::ScratchDir dir;
  RateStore store;
};

TEST_F(LoaderOutcomes, MissingFileChangesNothing) {
  ASSERT_EQ(::remove(RATE_FILE_NAME), 0);
  EXPECT_EQ(load_rate_file(store, "OLD", 0, 1, 0), 0);
  expect_unchanged_since_setup("OLD");
}

TEST_F(LoaderOutcomes, EmptyAndTooShortFilesChangeNothing) {
  for (std::size_t size = 0; size < 8; ++size) {
    write_rate_file_bytes(std::string("NEW\0MET\0", 8).substr(0, size));
    EXPECT_EQ(load_rate_file(store, "NEW", 1, 1, 0), 0) << size << " bytes";
    // Not even the -3 of mode 1: there was no header to match.
    expect_unchanged_since_setup("OLD");
  }
}

TEST_F(LoaderOutcomes, TagMismatchChangesNothing) {
  write_rate_file({"NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, "NEX", 1, 1, 0), -1);
  expect_unchanged_since_setup("OLD");
}

TEST_F(LoaderOutcomes, UnitMismatchReplacesOnlyTheTag) {
  write_rate_file({"NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, "NEW", 0, 1, 0), -2);
  expect_unchanged_since_setup("NEW");
}

TEST_F(LoaderOutcomes, AcceptedLoadReplacesHeaderStateAndAddsRecords) {
  write_rate_file({" NEW", "MET"}, two_records());
  EXPECT_EQ(load_rate_file(store, "NEW\t", 1, 4, 0), 1);
  EXPECT_EQ(store.dataset_tag.view(), "NEW");
  EXPECT_EQ(store.unit_system.view(), "MET");
  EXPECT_EQ(store.load_mode, 4);
  EXPECT_EQ(store.rates.size, 3U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 5, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{1, 2, 5}));
}

TEST_F(LoaderOutcomes, HeaderOnlyStillReplacesHeaderState) {
  write_rate_file({"NEW", "mm"}, {});
  EXPECT_EQ(load_rate_file(store, "NEW", 0, 0, 0), 0);
  EXPECT_EQ(store.unit_system.view(), "mm");
  EXPECT_EQ(store.load_mode, 0);
  EXPECT_EQ(store.rates.size, 1U);
}

TEST_F(LoaderOutcomes, ModeFailuresKeepTheRecordsRead) {
  write_rate_file({"NEW", ""}, {rate_record(3, 0, 1, {}, "three", "", 1.0F, 1.0F)});
  EXPECT_EQ(load_rate_file(store, "NEW", 0, 1, 0), -3);
  EXPECT_EQ(store.rates.size, 2U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{3, 5}));
  EXPECT_EQ(store.load_mode, 1);
}

TEST(Loader, SameFileTwiceFilesEveryRecordTwiceAndEachSetValueOnce) {
  testing::ScratchDir dir;
  RateStore store;
  write_rate_file({"T", ""}, two_records());
  EXPECT_EQ(load_rate_file(store, "T", 0, 0, 0), 1);
  EXPECT_EQ(load_rate_file(store, "T", 0, 0, 0), 1);
  EXPECT_EQ(list_length(store, 0, 1, 100), 2U);
  EXPECT_EQ(list_length(store, 7, 2, 200), 2U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{1, 2}));
}

TEST(Loader, RecordsOfOneTripleShareAListInFileOrder) {
  testing::ScratchDir dir;
  RateStore store;
  write_rate_file({"T", ""}, {rate_record(1, 1, 1, {"1st"}, "", "", 1.0F, -999.0F),
                              rate_record(2, 2, 2, {}, "", "", 1.0F, -999.0F),
                              rate_record(1, 1, 1, {"2nd"}, "", "", 1.0F, -999.0F)});
  ASSERT_EQ(load_rate_file(store, "T", 0, 0, 0), 1);
  const FiledRecord* first = first_record(store.rates, make_rate_key(1, 1, 1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->record.selector1.view(), "1st");
  const FiledRecord* second = next_record(store.rates, *first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->record.selector1.view(), "2nd");
  EXPECT_EQ(next_record(store.rates, *second), nullptr);
}

struct FragmentCase {
  std::string name;
  std::size_t fragment_size;
  int scan_only;
  int expected_result;
  bool fragment_category_gathered;
};

class TrailingFragment : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(TrailingFragment, EndsTheLoopAndIsNeverFiled) {
  const FragmentCase& c = GetParam();
  testing::ScratchDir dir;
  RateStore store;
  // One whole record of category 3, then the first bytes of a record of
  // category 8.
  const std::string fragment =
      testing::record_bytes(rate_record(8, 4, 8, {}, "frag", "", 1.0F, 1.0F))
          .substr(0, c.fragment_size);
  write_rate_file({"T", ""}, {rate_record(3, 0, 3, {}, "whole", "", 1.0F, 1.0F)}, fragment);
  EXPECT_EQ(load_rate_file(store, "T", 0, 0, c.scan_only), c.expected_result);
  EXPECT_EQ(store.categories.contains(8), c.fragment_category_gathered);
  EXPECT_TRUE(store.categories.contains(3));
  EXPECT_FALSE(store.subcategories.contains(4));
  EXPECT_EQ(store.rates.size, c.scan_only != 0 ? 0U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingFragment,
                         ::testing::Values(FragmentCase{"OneByte", 1, 0, 1, false},
                                           FragmentCase{"CategoryOnly", 4, 0, 1, false},
                                           FragmentCase{"AllButOneByte", 152, 0, 1, false},
                                           FragmentCase{"ScanThreeBytes", 3, 1, 1, false},
                                           FragmentCase{"ScanCategory", 4, 1, 1, true},
                                           FragmentCase{"ScanAllButOneByte", 152, 1, 1, true}),
                         [](const ::testing::TestParamInfo<FragmentCase>& info) {
                           return info.param.name;
                         });

TEST(Loader, FragmentAloneAfterTheHeaderGivesZeroAndModeChecksStillApply) {
  testing::ScratchDir dir;
  RateStore store;
  write_rate_file({"T", ""}, {}, std::string(100, '\0'));
  EXPECT_EQ(load_rate_file(store, "T", 0, 0, 0), 0);
  EXPECT_EQ(load_rate_file(store, "T", 0, 1, 0), -3);
  EXPECT_TRUE(store.categories.empty());
}

TEST(Loader, ScanOnlyGathersCategoriesAndZeroSubcategoryButFilesNothing) {
  testing::ScratchDir dir;
  RateStore store;
  write_rate_file({"T", ""}, two_records());
  EXPECT_EQ(load_rate_file(store, "T", 0, 0, 1), 1);
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_EQ(store.categories, (std::set<std::int32_t>{0, 7}));
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{0}));
}

TEST(Loader, ManyRecordsAcrossReadBlocksAreAllFiledInOrder) {
  // More records than one read block holds, with a block boundary falling
  // inside a record.
  testing::ScratchDir dir;
  RateStore store;
  std::vector<RateFileRecord> records;
  for (int i = 0; i < 5000; ++i) {
    records.push_back(rate_record(i % 20, i % 10, i / 2, {std::to_string(i % 2)},
                                  "r" + std::to_string(i), "", static_cast<float>(i), -999.0F));
  }
  write_rate_file({"T", ""}, records);
  ASSERT_EQ(load_rate_file(store, "T", 0, 0, 0), 1);
  ASSERT_EQ(store.rates.size, 5000U);
  for (int i = 0; i < 5000; ++i) {
    const FiledRecord* f = first_record(store.rates, make_rate_key(i % 20, i % 10, i / 2));
    ASSERT_NE(f, nullptr);
    while (f != nullptr && f->record.selector1.view() != std::to_string(i % 2)) {
      f = next_record(store.rates, *f);
    }
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->record.result_text.view(), "r" + std::to_string(i));
    EXPECT_EQ(f->record.value1, static_cast<float>(i));
  }
}

TEST(Loader, DirectoryOrUnreadableFileGivesZero) {
  testing::ScratchDir dir;
  RateStore store;
  ASSERT_EQ(::mkdir(RATE_FILE_NAME, 0700), 0);
  EXPECT_EQ(load_rate_file(store, "", 0, 0, 0), 0);
  ASSERT_EQ(::rmdir(RATE_FILE_NAME), 0);
  write_rate_file({"", ""}, two_records());
  ASSERT_EQ(::chmod(RATE_FILE_NAME, 0), 0);
  if (::geteuid() != 0) {  // root reads whatever the mode says
    EXPECT_EQ(load_rate_file(store, "", 0, 0, 0), 0);
    EXPECT_EQ(store.rates.size, 0U);
  }
}

}  // namespace
}  // namespace unitrate
