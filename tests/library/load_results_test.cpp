// Result codes of load_unit_rate_data, through a fresh copy of the real
// shared library per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::LibraryUnderTest;
using testing::LookupOutputs;
using testing::Query;
using testing::rate_record;
using testing::write_rate_file;
using testing::write_rate_file_bytes;

// Subcategory 0, code 1, selector "S" and text "T". The empty code and the two -999 values count
// as absent, so a lookup that finds the record returns 8, the text bit alone.
RateFileRecord record_in(int category) {
  return rate_record(category, 0, 1, {"S"}, "T", "", -999.0F, -999.0F);
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty store; loads
// within one test add to the same store.
class LoadResults : public ::testing::Test {
 protected:
  // Whether the store holds record_in(category).
  bool holds(int category) const {
    // Query takes category, code, subcategory, while rate_record takes category, subcategory,
    // code: hence 1, 0 here against 0, 1 in record_in.
    LookupOutputs out;
    return testing::lookup(library, Query{category, 1, 0, "S"}, out) == 8;
  }

  // Declared before the library, so it is constructed first and destroyed last.
  testing::CurrentScratchDir dir;
  LibraryUnderTest library;
};

struct HeaderCase {
  std::string name;
  // Built with an explicit length, because an embedded NUL would otherwise end the string early.
  std::string header;  // the 8 header bytes
  const char* expected_tag;
  // Handed to the load unchanged; as an int it can also carry 2 and -1.
  int metric;
  int expected_result;
};

class HeaderCheck : public LoadResults, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCheck, ComparesTrimmedTagAndUnitSystem) {
  const HeaderCase& c = GetParam();
  // One whole record follows the header, so a header that passes gives 1, not the 0 of a file
  // without records.
  write_rate_file_bytes(UNITRATE_FILE_NAME, c.header + testing::record_bytes(record_in(1)));
  EXPECT_EQ(library.load(c.expected_tag, c.metric, 0, 0), c.expected_result);
  // A mismatch must also keep the record out of the store, not merely return -1 or -2.
  EXPECT_EQ(holds(1), c.expected_result == 1);
}

// The tag is the first four bytes, the unit the last four. Text ends at the first NUL and is
// trimmed: "\0XY\0" is an empty tag, " AB " is "AB", " MET" is "MET". The metric argument has to
// be exactly 1 for "MET" and 0 for other units, so 2 fails with both "MET" and "IMP". In the last
// case both checks would fail; -1 shows that the tag is judged before the unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCheck,
    ::testing::Values(
        HeaderCase{"Match", std::string("ABC\0MET\0", 8), "ABC", 1, 1},
        HeaderCase{"TagBlanksBothSides", std::string("ABC\0MET\0", 8), " ABC\t", 1, 1},
        HeaderCase{"TagFieldBlanks", std::string(" AB MET\0", 8), "AB", 1, 1},
        HeaderCase{"TagWithoutNul", std::string("ABCDMET\0", 8), "ABCD", 1, 1},
        HeaderCase{"TagCaseDiffers", std::string("ABC\0MET\0", 8), "abc", 1, -1},
        HeaderCase{"TagLonger", std::string("ABC\0MET\0", 8), "ABCD", 1, -1},
        HeaderCase{"TagInnerBlank", std::string("A C\0MET\0", 8), "AC", 1, -1},
        HeaderCase{"EmptyTagMatchesBlankField", std::string("   \0MET\0", 8), "", 1, 1},
        HeaderCase{"EmptyTagMatchesNulField", std::string("\0XY\0MET\0", 8), "", 1, 1},
        HeaderCase{"EmptyTagAgainstTag", std::string("ABC\0MET\0", 8), "", 1, -1},
        HeaderCase{"TagAgainstEmptyField", std::string("\0\0\0\0MET\0", 8), "A", 1, -1},
        HeaderCase{"MetricUnitWithoutNul", std::string("ABC\0 MET", 8), "ABC", 1, 1},
        HeaderCase{"LowerCaseIsNotMetric", std::string("ABC\0met\0", 8), "ABC", 1, -2},
        HeaderCase{"MetWithFullStop", std::string("ABC\0MET.", 8), "ABC", 1, -2},
        HeaderCase{"NotMetricExpected", std::string("ABC\0IMP\0", 8), "ABC", 0, 1},
        HeaderCase{"EmptyUnitIsNotMetric", std::string("ABC\0\0\0\0\0", 8), "ABC", 0, 1},
        HeaderCase{"MetricWhenNotExpected", std::string("ABC\0MET\0", 8), "ABC", 0, -2},
        HeaderCase{"MetricTwoAgreesWithNothing", std::string("ABC\0MET\0", 8), "ABC", 2, -2},
        HeaderCase{"MetricTwoNotMetric", std::string("ABC\0IMP\0", 8), "ABC", 2, -2},
        HeaderCase{"MetricMinusOne", std::string("ABC\0\0\0\0\0", 8), "ABC", -1, -2},
        HeaderCase{"TagCheckedFirst", std::string("ABC\0MET\0", 8), "XYZ", 2, -1}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// On a store without categories, mode 1 gives -3 once a header has matched. Getting 0 for 0 to 7
// bytes shows that the load ends before that check.
TEST_F(LoadResults, NoFileEmptyFileAndShortFilesGiveZero) {
  EXPECT_EQ(library.load("", 0, 1, 0), 0);
  for (std::size_t size = 0; size < 8; ++size) {
    write_rate_file_bytes(UNITRATE_FILE_NAME, std::string(size, '\0'));
    EXPECT_EQ(library.load("", 0, 1, 0), 0) << size << " bytes";
  }
}

TEST_F(LoadResults, RecordCountDecidesBetweenOneAndZero) {
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {});
  EXPECT_EQ(library.load("T", 0, 0, 0), 0);
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {record_in(1)});
  EXPECT_EQ(library.load("T", 0, 0, 0), 1);
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {record_in(2), record_in(3)});
  EXPECT_EQ(library.load("T", 0, 0, 0), 1);
  // Category 1 is not in the last file; it is still there from the load before.
  EXPECT_TRUE(holds(1));
  EXPECT_TRUE(holds(2));
  EXPECT_TRUE(holds(3));
}

// One load of a sequence into the same library copy: the categories of
// the file's records, the mode, and the result.
struct ModeStep {
  std::vector<int> categories;
  int mode;
  int expected_result;
};

// The steps share one store, so an expected result depends on the steps before it: the order
// matters.
struct ModeCase {
  std::string name;
  std::vector<ModeStep> steps;
};

class ModeCheck : public LoadResults, public ::testing::WithParamInterface<ModeCase> {};

// The checks look at the categories of every load so far, and a failed
// check still files the records read.
TEST_P(ModeCheck, JudgesTheCategoriesOfTheWholeStore) {
  const std::vector<ModeStep>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::vector<RateFileRecord> records;
    for (const int category : steps[i].categories) records.push_back(record_in(category));
    write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, records);
    EXPECT_EQ(library.load("T", 0, steps[i].mode, 0), steps[i].expected_result) << "load " << i;
  }
  // Looked up after the last step, so records must also outlast the later loads that replaced
  // their file.
  for (const ModeStep& step : steps) {
    for (const int category : step.categories) EXPECT_TRUE(holds(category)) << category;
  }
}

// The mode check comes before the record count: in mode 1 a header alone gives -3 on an empty
// store, but 0 once category 0 is known. Two records of category 0 still make one category, hence
// -4 for {0, 0}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeCheck,
    ::testing::Values(
        // Mode 1 needs category 0, from this load or an earlier one; a
        // header alone has none, and no record gives 0 once 0 is there.
        ModeCase{"OneNeedsCategoryZero",
                 {{{}, 1, -3}, {{3}, 1, -3}, {{0}, 1, 1}, {{4}, 1, 1}, {{}, 1, 0}}},
        // Mode 2 rejects category 0 alone, also when an earlier load put
        // it there; an empty set passes with 0, a second category with 1.
        ModeCase{"TwoRejectsCategoryZeroAlone",
                 {{{}, 2, 0}, {{0, 0}, 2, -4}, {{}, 2, -4}, {{3}, 2, 1}}},
        ModeCase{"TwoWithoutCategoryZeroPasses", {{{3}, 2, 1}}},
        ModeCase{"OtherModesCheckNothing", {{{0}, 0, 1}, {{0}, 3, 1}, {{0}, 5, 1}, {{0}, -1, 1}}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// The file lacks category 0, so mode 1 would give -3 if it were reached; the header's -1 and -2
// come first.
TEST_F(LoadResults, ModeChecksNeedAMatchingHeader) {
  write_rate_file(UNITRATE_FILE_NAME, {"T", "MET"}, {record_in(3)});
  EXPECT_EQ(library.load("X", 1, 1, 0), -1);
  EXPECT_EQ(library.load("T", 0, 1, 0), -2);
  EXPECT_FALSE(holds(3));
}

// The last argument, 1, asks for a scan. The first scan gathers {3}, so mode 1 fails; the second
// adds 0, which satisfies mode 2 and then mode 1, though no lookup finds either record.
TEST_F(LoadResults, ScanOnlyGathersCategoriesForTheModeChecksButFilesNothing) {
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {record_in(3)});
  EXPECT_EQ(library.load("T", 0, 1, 1), -3);
  EXPECT_FALSE(holds(3));
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {record_in(0)});
  EXPECT_EQ(library.load("T", 0, 2, 1), 1);  // {0, 3}
  EXPECT_EQ(library.load("T", 0, 1, 1), 1);
  EXPECT_FALSE(holds(0));
  // A full load after scans files the records; the sets already agree.
  EXPECT_EQ(library.load("T", 0, 0, 0), 1);
  EXPECT_TRUE(holds(0));
}

TEST_F(LoadResults, ScanOnlyCountsALastRecordThatHoldsItsCategory) {
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {}, std::string("\x00\x00\x00\x00", 4));
  // Mode 2 passes an empty set with 0, so -4 proves that four bytes were enough to gather the
  // category.
  EXPECT_EQ(library.load("T", 0, 2, 1), -4);  // category 0 gathered, alone
  // Three bytes cannot hold the 4-byte category, so no record is counted.
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {}, std::string("\x05\x00\x00", 3));
  EXPECT_EQ(library.load("T", 0, 0, 1), 0);
}

TEST_F(LoadResults, FullLoadIgnoresATrailingFragment) {
  // A record is 153 bytes, so this is one byte short, yet its category is complete: a scan would
  // count it.
  const std::string fragment = testing::record_bytes(record_in(0)).substr(0, 152);
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {record_in(3)}, fragment);
  EXPECT_EQ(library.load("T", 0, 1, 0), -3);  // the fragment's category 0 is not gathered
  EXPECT_FALSE(holds(0));
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, {}, fragment);
  EXPECT_EQ(library.load("T", 0, 0, 0), 0);
}

}  // namespace
}  // namespace unitrate
