/*
 * Pins the arithmetic of make_rate_key: category * 1,000,000,000 + subcategory * 100,000,000 +
 * code, summed in 64 bits. A table of worked cases fixes exact values, and a comparison of small
 * triples with one another shows that keys differ while the subcategory stays in 0 to 9 and the
 * code in 0 to 99,999,999. A static_assert keeps the function usable at compile time.
 */
#include "store/rate_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace unitrate {
namespace {

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

struct KeyCase {
  std::int32_t category;
  std::int32_t subcategory;
  std::int32_t code;
  RateKey expected;
};

class MakeRateKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MakeRateKeyTest, ComposesTheKeyInSigned64Bit) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(make_rate_key(c.category, c.subcategory, c.code), c.expected);
}

// Outside those ranges keys may coincide: 1/12/0 gives 1,000,000,000 + 1,200,000,000 and 2/2/0
// gives 2,000,000,000 + 200,000,000, both 2,200,000,000. Likewise 0/1/0 meets 0/0/100,000,000.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeRateKeyTest,
    ::testing::Values(KeyCase{12, 3, 4567, 12'300'004'567LL}, KeyCase{0, 0, 0, 0},
                      KeyCase{-1, 0, 5, -999'999'995LL}, KeyCase{1, 12, 0, 2'200'000'000LL},
                      KeyCase{2, 2, 0, 2'200'000'000LL}, KeyCase{0, 1, 0, 100'000'000LL},
                      KeyCase{0, 0, 100'000'000, 100'000'000LL},
                      KeyCase{0, 0, 99'999'999, 99'999'999LL},
                      // The extremes, worked out by hand: no overflow anywhere.
                      KeyCase{MAX, MAX, MAX, 2'362'232'013'847'483'647LL},
                      KeyCase{MIN, MIN, MIN, -2'362'232'014'947'483'648LL},
                      KeyCase{MAX, MIN, MAX, 1'932'735'284'347'483'647LL},
                      KeyCase{MIN, MAX, MIN, -1'932'735'285'447'483'648LL}));

TEST(MakeRateKey, DistinctTriplesInRangeGiveDistinctKeys) {
  // Neighbouring values in each position, negative categories included.
  for (std::int32_t category : {-2, -1, 0, 1, 2}) {
    for (std::int32_t subcategory = 0; subcategory <= 9; ++subcategory) {
      // 99,999,999 is the largest code that does not carry into the subcategory: with subcategory
      // 0 it stays one short of the key of subcategory 1 and code 0.
      for (std::int32_t code : {0, 1, 99'999'999}) {
        for (std::int32_t other_category : {-2, -1, 0, 1, 2}) {
          for (std::int32_t other_sub = 0; other_sub <= 9; ++other_sub) {
            for (std::int32_t other_code : {0, 1, 99'999'999}) {
              const bool same =
                  category == other_category && subcategory == other_sub && code == other_code;
              EXPECT_EQ(make_rate_key(category, subcategory, code) ==
                            make_rate_key(other_category, other_sub, other_code),
                        same);
            }
          }
        }
      }
    }
  }
}

static_assert(make_rate_key(12, 3, 4567) == 12'300'004'567LL);

}  // namespace
}  // namespace unitrate
