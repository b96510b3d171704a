/*
 * Tests the two rules behind a record's status. is_absent_value accepts exactly -999 as the marker
 * for a missing value; zeros, infinities, NaNs and the nearest floats count as present. The status
 * adds 8 for a result text, 4 for a result code, 2 for value1 and 1 for value2, unless the text is
 * DELETE and value1 is absent, which gives STATUS_DELETED. Each status case is encoded and decoded
 * again, so the number comes from the decoder.
 */
#include "ratefile/record_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ratefile/rate_file_writer.h"
#include "support/fixture_file.h"

namespace unitrate {
namespace {

using testing::float_from_bits;

constexpr std::uint32_t ABSENT_BITS = 0xC479C000U;

TEST(AbsentValue, OnlyMinus999IsAbsent) {
  EXPECT_TRUE(is_absent_value(-999.0F));
  EXPECT_TRUE(is_absent_value(float_from_bits(ABSENT_BITS)));
  for (const float present :
       {0.0F, -0.0F, -999.5F, 999.0F, -998.99994F, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min()}) {
    EXPECT_FALSE(is_absent_value(present)) << present;
  }
}

TEST(AbsentValue, NoNaNIsAbsent) {
  // Quiet and signalling NaNs of both signs. Ordered comparisons with a NaN are false, so a check
  // written as not (distance > tolerance) would take them for absent.
  for (const std::uint32_t bits : {0x7FC00000U, 0xFFC00000U, 0x7F800001U, 0xFF800001U, 0x7FFFFFFFU,
                                   0xFFFFFFFFU, 0xFFC79C00U, 0x7FA00000U}) {
    EXPECT_FALSE(is_absent_value(float_from_bits(bits))) << std::hex << bits;
  }
}

TEST(AbsentValue, NeighboursOfMinus999ArePresent) {
  // Floats near -999 are 2^-14 apart, far more than the tolerance: every
  // bit pattern around the marker but the marker itself is a value.
  for (std::uint32_t bits = ABSENT_BITS - 200'000; bits <= ABSENT_BITS + 200'000; ++bits) {
    ASSERT_EQ(is_absent_value(float_from_bits(bits)), bits == ABSENT_BITS) << std::hex << bits;
  }
}

struct StatusCase {
  std::string name;
  std::string result_text;
  std::string result_code;
  float value1;
  float value2;
  std::int32_t expected;
};

class RecordStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RecordStatusTest, FollowsFromWhatTheRecordHolds) {
  const StatusCase& c = GetParam();
  RateFileRecord file_record =
      testing::rate_record(1, 0, 1, {"A"}, c.result_text, c.result_code, c.value1, c.value2);
  unsigned char bytes[153];
  encode_record(file_record, bytes);
  RateRecord record;
  decode_record(bytes, record);
  EXPECT_EQ(record.status, c.expected);
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

// CodeAndValue2 is 4 + 1 = 5, since 0.0 is a present value. DELETE with value1 present counts as
// ordinary text, 8 + 2 = 10. Blanks around DELETE do not matter, but lower case, extra letters or
// an inner blank make it ordinary text, 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordStatusTest,
    ::testing::Values(
        StatusCase{"Nothing", "", "", -999.0F, -999.0F, 0},
        StatusCase{"BlankTexts", "   ", "\t", -999.0F, -999.0F, 0},
        StatusCase{"Everything", "T", "C", 1.0F, 2.0F, 15},
        StatusCase{"TextOnly", "T", "", -999.0F, -999.0F, 8},
        StatusCase{"CodeAndValue2", "", "C", -999.0F, 0.0F, 5},
        StatusCase{"Value1Only", "", "", 0.0F, -999.0F, 2},
        StatusCase{"NaNIsPresent", "", "", NaN, NaN, 3},
        StatusCase{"Deleted", "DELETE", "", -999.0F, -999.0F, STATUS_DELETED},
        StatusCase{"DeletedWhateverElse", "DELETE", "C", -999.0F, 7.0F, STATUS_DELETED},
        StatusCase{"DeletedWithBlanks", " DELETE\t", "C", -999.0F, 7.0F, STATUS_DELETED},
        StatusCase{"DeleteWithValue1", "DELETE", "", 0.0F, -999.0F, 10},
        StatusCase{"DeleteWithValue1AndMore", "DELETE", "C", 0.0F, 1.0F, 15},
        StatusCase{"DeleteWithNaNValue1", "DELETE", "", NaN, -999.0F, 10},
        StatusCase{"LowerCaseDelete", "delete", "", -999.0F, -999.0F, 8},
        StatusCase{"DeleteWithMoreLetters", "DELETED", "", -999.0F, -999.0F, 8},
        StatusCase{"InnerBlankDelete", "DEL ETE", "", -999.0F, -999.0F, 8}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

}  // namespace
}  // namespace unitrate
