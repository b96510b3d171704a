// get_unit_rate_data through a fresh copy of the real shared library.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

namespace unitrate {
namespace {

using testing::bits_of;
using testing::float_from_bits;
using testing::LibraryUnderTest;
using testing::LookupOutputs;
using testing::Query;
using testing::rate_record;
using testing::write_rate_file;

// A value field holding this number sets no status bit, and its output is not written.
constexpr float ABSENT = -999.0F;
// All exponent bits set, the top fraction bit clear and the lowest set. Arithmetic or some
// floating-point moves would turn it into a quiet NaN, which a comparison of bits reveals.
constexpr std::uint32_t SIGNALLING_NAN = 0x7F800001U;

class Lookup : public ::testing::Test {
 protected:
  // Overwrites the file but adds to the store, so a second call in a test leaves the earlier
  // records in place. A failed ASSERT returns from this helper only; the calling test goes on.
  void load(const std::vector<RateFileRecord>& records) {
    write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, records);
    ASSERT_EQ(library.load("T", 0, 0, 0), records.empty() ? 0 : 1);
  }
  int find(const Query& query) {
    // Fresh outputs for each lookup, so the untouched checks speak of the latest find and not of
    // earlier ones.
    out = LookupOutputs();
    return testing::lookup(library, query, out);
  }

  testing::CurrentScratchDir dir;
  LibraryUnderTest library;
  LookupOutputs out;
};

// The status adds 8 for the text, 4 for the code, 2 for value1 and 1 for value2: 15 is all four.
// The text is padded with blanks to 28 characters and the code to 5, each followed by a NUL.
TEST_F(Lookup, HitWritesAllFourOutputsExactly) {
  load({rate_record(12, 3, 4567, {"AB", "X", "1", "Q"}, "ABC", "7", 1.5F, -2.25F)});
  EXPECT_EQ(find({12, 4567, 3, "AB", "X", "1", "Q"}), 15);
  EXPECT_EQ(out.text_field(), std::string("ABC") + std::string(25, ' ') + '\0');
  EXPECT_TRUE(out.text_tail_untouched());
  EXPECT_EQ(out.code_field(), std::string("7    ") + '\0');
  EXPECT_TRUE(out.code_tail_untouched());
  EXPECT_EQ(bits_of(out.value1), bits_of(1.5F));
  EXPECT_EQ(bits_of(out.value2), bits_of(-2.25F));
}

struct OutputCase {
  std::string text;
  std::string code;
  float value1;
  float value2;
  int status;
};

class WrittenOutputs : public Lookup, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(WrittenOutputs, OnlyThoseTheStatusSelects) {
  const OutputCase& c = GetParam();
  load({rate_record(1, 1, 1, {"S"}, c.text, c.code, c.value1, c.value2)});
  EXPECT_EQ(find({1, 1, 1, "S"}), c.status);
  // In two's complement -1 has all its bits set, so masking it directly would expect four written
  // outputs for a deleted record.
  const int written = c.status > 0 ? c.status : 0;  // nothing for 0 and -1
  EXPECT_EQ(out.text_untouched(), (written & 8) == 0);
  EXPECT_EQ(out.code_untouched(), (written & 4) == 0);
  EXPECT_EQ(out.value1_untouched(), (written & 2) == 0);
  EXPECT_EQ(out.value2_untouched(), (written & 1) == 0);
  if ((written & 8) != 0) {
    EXPECT_TRUE(out.text_tail_untouched());
  }
  if ((written & 4) != 0) {
    EXPECT_TRUE(out.code_tail_untouched());
  }
}

// A value of 0.0 is present and sets its bit: status 1 comes from value2 alone. Text "DELETE"
// gives -1 even though that record also has a code and a value2.
INSTANTIATE_TEST_SUITE_P(
    Statuses, WrittenOutputs,
    ::testing::Values(OutputCase{"T", "C", 1.0F, 2.0F, 15}, OutputCase{"T", "", ABSENT, ABSENT, 8},
                      OutputCase{"", "C", ABSENT, 2.0F, 5}, OutputCase{"", "", 1.0F, ABSENT, 2},
                      OutputCase{"", "", ABSENT, 0.0F, 1}, OutputCase{"T", "C", ABSENT, ABSENT, 12},
                      OutputCase{"", "", ABSENT, ABSENT, 0},
                      OutputCase{"DELETE", "C", ABSENT, 2.0F, -1}),
    [](const ::testing::TestParamInfo<OutputCase>& info) {
      // GoogleTest accepts no minus sign in a test name, and names must not repeat, so each status
      // may appear once in the list.
      const int s = info.param.status;
      return s < 0 ? std::string("Deleted") : "Status" + std::to_string(s);
    });

// Blanks and tabs go from both ends, but a carriage return stays, so "Q\r" does not match "Q".
// Case, inner blanks and the order of the four selectors all count.
TEST_F(Lookup, SelectorsAreTrimmedThenComparedExactly) {
  load({rate_record(1, 1, 1, {"AB", "X", "1", "Q"}, "hit", "", ABSENT, ABSENT)});
  EXPECT_EQ(find({1, 1, 1, "AB", "X", "1", "Q"}), 8);
  EXPECT_EQ(find({1, 1, 1, " AB", "X  ", "\t1\t", "Q\t"}), 8);
  EXPECT_EQ(find({1, 1, 1, "ab", "X", "1", "Q"}), 0);
  EXPECT_EQ(find({1, 1, 1, "A B", "X", "1", "Q"}), 0);
  EXPECT_EQ(find({1, 1, 1, "Q", "1", "X", "AB"}), 0);
  EXPECT_EQ(find({1, 1, 1, "AB", "X", "2", "Q"}), 0);  // only selector3 differs
  EXPECT_EQ(find({1, 1, 1, "AB", "X", "1", "Q\r"}), 0);
  EXPECT_EQ(find({1, 1, 1, "AB", "X", "1", ""}), 0);
  EXPECT_TRUE(out.all_untouched());
}

TEST_F(Lookup, EmptySelectorMatchesOnlyAnEmptyField) {
  load({rate_record(1, 1, 1, {"A", "", "C", ""}, "empty", "", ABSENT, ABSENT),
        rate_record(1, 1, 2, {"A", "B", "C", "D"}, "full", "", ABSENT, ABSENT)});
  // The last selector is trimmed to nothing and so matches the empty field.
  EXPECT_EQ(find({1, 1, 1, "A", "", "C", " \t "}), 8);
  EXPECT_EQ(out.text_field().substr(0, 5), "empty");
  // An empty selector is no wildcard: it does not match the "B" of the second record.
  EXPECT_EQ(find({1, 2, 1, "A", "", "C", "D"}), 0);
  EXPECT_EQ(find({1, 2, 1, "A", "  ", "C", "D"}), 0);
}

// Each selector has two records under one key, and the search stops at the first match in file
// order. A later record with more to give is never used, neither for "D" after a deletion nor for
// "Z" after an empty result.
TEST_F(Lookup, FirstFiledMatchDecidesEvenWhenDeletedOrEmpty) {
  load({rate_record(1, 1, 1, {"D"}, "DELETE", "", ABSENT, ABSENT),
        rate_record(1, 1, 1, {"D"}, "T", "C", 1.0F, 2.0F),
        rate_record(1, 1, 1, {"Z"}, "", "", ABSENT, ABSENT),
        rate_record(1, 1, 1, {"Z"}, "T", "C", 1.0F, 2.0F),
        rate_record(1, 1, 1, {"X"}, "first", "", ABSENT, ABSENT),
        rate_record(1, 1, 1, {"X"}, "second", "C", 1.0F, 2.0F)});
  EXPECT_EQ(find({1, 1, 1, "D"}), -1);
  EXPECT_TRUE(out.all_untouched());
  EXPECT_EQ(find({1, 1, 1, "Z"}), 0);
  EXPECT_TRUE(out.all_untouched());
  EXPECT_EQ(find({1, 1, 1, "X"}), 8);
  EXPECT_EQ(out.text_field().substr(0, 6), "first ");
  // The code is not filled in from the second record: outputs of two records do not mix.
  EXPECT_TRUE(out.code_untouched());
}

// The file's fields hold 29 and 6 characters, and so do the output buffers, but these need their
// last place for the NUL. "ABCDEF" therefore comes back as "ABCDE", while 28 and 5 characters fit
// whole.
TEST_F(Lookup, TextsFillingTheirFileFieldLoseTheirLastCharacter) {
  const std::string text29 = "abcdefghijklmnopqrstuvwxyz123";
  load({rate_record(1, 1, 1, {}, text29, "ABCDEF", ABSENT, ABSENT),
        rate_record(1, 1, 2, {}, text29.substr(0, 28), "12345", ABSENT, ABSENT)});
  EXPECT_EQ(find({1, 1, 1}), 12);
  EXPECT_EQ(out.text_field(), text29.substr(0, 28) + '\0');
  EXPECT_EQ(out.code_field(), std::string("ABCDE") + '\0');
  EXPECT_TRUE(out.text_tail_untouched());
  EXPECT_TRUE(out.code_tail_untouched());
  EXPECT_EQ(find({1, 2, 1}), 12);
  EXPECT_EQ(out.text_field(), text29.substr(0, 28) + '\0');
  EXPECT_EQ(out.code_field(), std::string("12345") + '\0');
}

// Bits are compared because a NaN equals nothing, itself included, and -0.0 equals 0.0. The
// smallest denormal has the bits 1, so flushing it to zero would show.
TEST_F(Lookup, ValuesArriveBitForBitNaNsIncluded) {
  load({rate_record(1, 1, 1, {}, "", "", float_from_bits(SIGNALLING_NAN),
                    float_from_bits(0xFFC12345U)),
        rate_record(1, 1, 2, {}, "", "", -0.0F, std::numeric_limits<float>::denorm_min())});
  EXPECT_EQ(find({1, 1, 1}), 3);
  EXPECT_EQ(bits_of(out.value1), SIGNALLING_NAN);
  EXPECT_EQ(bits_of(out.value2), 0xFFC12345U);
  EXPECT_EQ(find({1, 2, 1}), 3);
  EXPECT_EQ(bits_of(out.value1), 0x80000000U);
  EXPECT_EQ(bits_of(out.value2), 1U);
}

TEST_F(Lookup, MissesOfEachKindWriteNothing) {
  load({rate_record(4, 2, 100, {"S"}, "T", "C", 1.0F, 2.0F),
        rate_record(5, 3, 200, {"S"}, "T", "C", 1.0F, 2.0F)});
  // A hit first, so that the misses below cannot pass merely because the store is empty.
  EXPECT_EQ(find({4, 100, 2, "S"}), 15);
  for (const Query& miss : {Query{6, 100, 2, "S"},     // unknown category
                            Query{4, 100, 7, "S"},     // unknown subcategory
                            Query{4, 101, 2, "S"},     // unknown key
                            Query{4, 200, 3, "S"},     // known parts, unknown triple
                            Query{4, 100, 2, "T"}}) {  // selectors differ
    EXPECT_EQ(find(miss), 0);
    EXPECT_TRUE(out.all_untouched());
  }
}

// One category weighs as much as ten subcategories in the key: 1 * 10 + 12 and 2 * 10 + 2 both
// give 22. The selectors alone then tell the records of a shared list apart.
TEST_F(Lookup, CollidingTriplesShareOneListButTheCategoryIsCheckedFirst) {
  // Category 1, subcategory 12, code 5 has the key of category 2,
  // subcategory 2, code 5.
  load({rate_record(1, 12, 5, {"S"}, "one-twelve", "", ABSENT, ABSENT)});
  EXPECT_EQ(find({1, 5, 12, "S"}), 8);
  EXPECT_EQ(find({2, 5, 2, "S"}), 0);  // 2 is not a known category yet

  load({rate_record(1, 12, 5, {"S"}, "one-twelve", "", ABSENT, ABSENT),
        rate_record(2, 2, 5, {"S"}, "two-two", "", ABSENT, ABSENT),
        rate_record(2, 2, 5, {"U"}, "two-two-u", "", ABSENT, ABSENT)});
  // Category 2 is known now, so the lookup reaches the shared list, where the record of category 1
  // with the same selector comes first. "U" occurs in one record only and finds its own.
  EXPECT_EQ(find({2, 5, 2, "S"}), 8);
  EXPECT_EQ(out.text_field().substr(0, 11), "one-twelve ");  // filed first
  EXPECT_EQ(find({2, 5, 2, "U"}), 8);
  EXPECT_EQ(out.text_field().substr(0, 10), "two-two-u ");
}

// Negative numbers and the 32-bit limits are ordinary values here, not markers. The queries give
// the code before the subcategory, so the last two numbers are swapped against rate_record.
TEST_F(Lookup, NegativeAndOutOfRangeValuesAreLookedUpLikeAnyOther) {
  load({rate_record(-1, -3, -5, {"N"}, "negative", "", ABSENT, ABSENT),
        rate_record(0, 0, 100'000'000, {"B"}, "big code", "", ABSENT, ABSENT),
        rate_record(
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
            std::numeric_limits<std::int32_t>::min(), {"M"}, "extreme", "", ABSENT, ABSENT)});
  EXPECT_EQ(find({-1, -5, -3, "N"}), 8);
  EXPECT_EQ(find({0, 100'000'000, 0, "B"}), 8);
  // One subcategory weighs as much as 100,000,000 codes, so the key alone would lead to the record
  // above.
  EXPECT_EQ(find({0, 0, 1, "B"}), 0);  // the same key, but subcategory 1 is unknown
  EXPECT_EQ(
      find({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max(), "M"}),
      8);
}

// The second load still returns 1, which the helper asserts, and the first match gives the same
// answers with or without duplicates behind it.
TEST_F(Lookup, SameFileTwiceAnswersAsOnce) {
  const std::vector<RateFileRecord> records = {
      rate_record(1, 1, 1, {"S"}, "T", "C", 1.0F, 2.0F),
      rate_record(1, 1, 2, {"S"}, "DELETE", "", ABSENT, ABSENT)};
  load(records);
  load(records);
  EXPECT_EQ(find({1, 1, 1, "S"}), 15);
  EXPECT_EQ(find({1, 2, 1, "S"}), -1);
}

TEST_F(Lookup, ChangedFileLoadedSecondComesBehindTheFirst) {
  load({rate_record(1, 1, 1, {"S"}, "old", "", ABSENT, ABSENT)});
  load({rate_record(1, 1, 1, {"S"}, "new", "C", 1.0F, 2.0F),
        rate_record(1, 1, 1, {"N"}, "added", "", ABSENT, ABSENT)});
  // Status 8 and not 15: the code and values of the newer record do not complete the older one.
  EXPECT_EQ(find({1, 1, 1, "S"}), 8);
  EXPECT_EQ(out.text_field().substr(0, 4), "old ");
  EXPECT_EQ(find({1, 1, 1, "N"}), 8);
  EXPECT_EQ(out.text_field().substr(0, 6), "added ");
}

TEST_F(Lookup, ScanOnlyLoadsLeaveNothingToFind) {
  write_rate_file(UNITRATE_FILE_NAME, {"T", ""},
                  {rate_record(1, 0, 1, {"S"}, "T", "", ABSENT, ABSENT)});
  // Calls the library directly, because the fixture's load always asks for a full load. The scan
  // counts the record and returns 1 without filing it.
  ASSERT_EQ(library.load("T", 0, 0, 1), 1);
  EXPECT_EQ(find({1, 1, 0, "S"}), 0);  // category 1 and subcategory 0 are known
  EXPECT_TRUE(out.all_untouched());
}

// Zeros are valid numbers for a record, so an empty store must not take them for a match.
TEST_F(Lookup, BeforeAnyLoadNothingIsFound) {
  EXPECT_EQ(find({0, 0, 0}), 0);
  EXPECT_TRUE(out.all_untouched());
}

}  // namespace
}  // namespace unitrate
