/*
 * Exercises RateTable, which files records under 64-bit keys and finds them again in two ways:
 * records_of returns the list of one key in filing order, filed_at the record at a position
 * counted over the whole table. The tests on order stamp records with a serial number through
 * numbered and read the stamps back through serials_of, so a lost, doubled or misplaced record
 * shows up as a wrong number. RecordRoundTrip then compares a stored record field by field.
 */
#include "store/rate_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "store/rate_key.h"

namespace unitrate {
namespace {

// A record marked by its serial number (in value1), to check the order.
RateRecord numbered(std::int32_t code, std::int32_t serial) {
  RateRecord record;
  record.code = code;
  // A float holds every whole number exactly only up to 16,777,216, so serials have to stay within
  // that for the cast back in serials_of to return them unchanged.
  record.value1 = static_cast<float>(serial);
  return record;
}

std::vector<std::int32_t> serials_of(const RateTable& table, RateKey key) {
  std::vector<std::int32_t> serials;
  for (const RateRecord& r : records_of(table, key)) {
    serials.push_back(static_cast<std::int32_t>(r.value1));
  }
  return serials;
}

TEST(RateTable, EmptyTableHasNoKeys) {
  RateTable table;
  EXPECT_TRUE(records_of(table, 0).empty());
  EXPECT_EQ(table.size, 0U);
}

TEST(RateTable, KeepsEachKeysRecordsInFilingOrderThroughGrowth) {
  // Three keys interleaved over several chunks of slots, filed without a
  // reservation: the table grows (and moves every record) many times.
  RateTable table;
  const std::int32_t total = 3 * static_cast<std::int32_t>(RateTable::CHUNK_RECORDS) + 7;
  for (std::int32_t serial = 0; serial < total; ++serial) {
    file_record(table, serial % 3, numbered(serial % 3, serial));
  }
  EXPECT_EQ(table.size, static_cast<std::uint32_t>(total));
  for (RateKey key = 0; key < 3; ++key) {
    const std::vector<std::int32_t> serials = serials_of(table, key);
    // Rounded-up count of the serials below total that leave the remainder key. With total = 3C +
    // 7 the keys 0, 1 and 2 get C + 3, C + 2 and C + 2 records, which add up to total again.
    ASSERT_EQ(serials.size(), static_cast<std::size_t>((total - key + 2) / 3));
    for (std::size_t i = 0; i < serials.size(); ++i) {
      ASSERT_EQ(serials[i], static_cast<std::int32_t>(key + 3 * i));
    }
  }
  EXPECT_TRUE(records_of(table, 3).empty());
  // Positions count from 0 over all keys together, so position and serial are the same number
  // here. 1001 leaves remainder 2 when divided by 3, so the samples fall on keys 0, 2 and 1 in
  // turn.
  for (std::int32_t serial = 0; serial < total; serial += 1001) {
    EXPECT_EQ(filed_at(table, static_cast<std::uint32_t>(serial)).record.value1,
              static_cast<float>(serial));
  }
}

TEST(RateTable, ManyKeysAcrossReservationAndGrowth) {
  // A reserved table filled past its reservation, then a second batch of
  // the same keys: every key's list is its records of the first batch,
  // then those of the second.
  RateTable table;
  constexpr std::int32_t KEYS = 20000;
  reserve_records(table, KEYS);
  for (int round = 0; round < 2; ++round) {
    for (std::int32_t k = 0; k < KEYS; ++k) {
      // Widening k before the multiplication matters: 19,999 * 100,000,000 does not fit in 32
      // bits. The second round stamps k + 20,000, so each record's stamp equals its position in
      // the table.
      file_record(table, RateKey{k} * 100'000'000, numbered(0, round * KEYS + k));
    }
  }
  for (std::int32_t k = 0; k < KEYS; k += 7) {
    EXPECT_EQ(serials_of(table, RateKey{k} * 100'000'000),
              (std::vector<std::int32_t>{k, KEYS + k}));
  }
  for (std::uint32_t p = 0; p < table.size; p += 997) {
    EXPECT_EQ(filed_at(table, p).record.value1, static_cast<float>(p));
  }
}

TEST(RateTable, OneKeyWithMoreRecordsThanAGroupHolds) {
  RateTable table;
  for (std::int32_t serial = 0; serial < 1000; ++serial) file_record(table, 5, numbered(5, serial));
  // A thousand other keys, 6 to 1005, join after key 5 has its full list. Their stamp of -1 would
  // show if one of them landed in that list.
  for (std::int32_t serial = 0; serial < 1000; ++serial)
    file_record(table, serial + 6, numbered(0, -1));
  const std::vector<std::int32_t> serials = serials_of(table, 5);
  ASSERT_EQ(serials.size(), 1000U);
  for (std::int32_t i = 0; i < 1000; ++i) ASSERT_EQ(serials[static_cast<std::size_t>(i)], i);
}

TEST(RateTable, IdenticalRecordsAreAllKept) {
  RateTable table;
  for (int i = 0; i < 3; ++i) file_record(table, 42, numbered(42, 7));
  EXPECT_EQ(serials_of(table, 42), (std::vector<std::int32_t>{7, 7, 7}));
}

TEST(RateTable, KeysAreEqualOnlyInAll64Bits) {
  RateTable table;
  // 2^40, its negative and 2^40 + 2^32 all have zeros in their low 32 bits, as has key 0.
  // Comparing the low halves alone would merge their lists, and the lookup of 0 at the end would
  // find records.
  const RateKey big = RateKey{1} << 40;
  file_record(table, big, numbered(0, 1));
  file_record(table, big + 1, numbered(0, 2));
  file_record(table, -big, numbered(0, 3));
  file_record(table, big + (RateKey{1} << 32), numbered(0, 4));
  EXPECT_EQ(serials_of(table, big), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(serials_of(table, big + 1), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(serials_of(table, -big), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(serials_of(table, big + (RateKey{1} << 32)), (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(records_of(table, 0).empty());
}

TEST(RateTable, ClearReleasesEverything) {
  RateTable table;
  file_record(table, 1, numbered(1, 1));
  clear(table);
  EXPECT_TRUE(records_of(table, 1).empty());
  EXPECT_EQ(table.size, 0U);
  file_record(table, 1, numbered(1, 2));
  EXPECT_EQ(serials_of(table, 1), (std::vector<std::int32_t>{2}));
}

// Every field of a record comes back from the table as it went in: texts
// that fill their fields (labels that no longer fit into the slot), empty
// texts, and key fields that the key alone cannot give back.
struct RoundTripCase {
  std::string name;
  std::int32_t category, subcategory, code;
  std::size_t text_fill;  // how much of each text field is used, from 0 to all of it
};

class RecordRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The text runs through 20 consecutive characters from first. The test gives each field a
// different first character, so non-empty fields swapped in storage are noticed. A fill above W is
// cut to W, which lets one number serve fields of different widths.
template <std::size_t W>
void fill(FixedText<W>& text, std::size_t fill, char first) {
  std::string t;
  const std::size_t n = fill > W ? W : fill;
  for (std::size_t i = 0; i < n; ++i) t += static_cast<char>(first + i % 20);
  assign(text, t);
}

TEST_P(RecordRoundTrip, EveryFieldComesBack) {
  const RoundTripCase& c = GetParam();
  RateRecord r;
  r.category = c.category;
  r.subcategory = c.subcategory;
  r.code = c.code;
  fill(r.label1, c.text_fill, 'a');
  fill(r.label2, c.text_fill, 'A');
  fill(r.selector1, c.text_fill, '0');
  fill(r.selector2, c.text_fill, 'b');
  fill(r.selector3, c.text_fill, 'B');
  fill(r.selector4, c.text_fill, 'c');
  fill(r.result_text, c.text_fill, 'C');
  fill(r.result_code, c.text_fill, 'd');
  // NaN compares unequal even to itself, hence the memcmp of its bytes below.
  r.value1 = std::numeric_limits<float>::quiet_NaN();
  r.value2 = -999.0F;
  r.status = -1;
  RateTable table;
  // Records under other keys go in before and after, so r sits at position 1 with a neighbour on
  // either side.
  file_record(table, 77, numbered(0, 0));
  const RateKey key = make_rate_key(r.category, r.subcategory, r.code);
  file_record(table, key, r);
  file_record(table, 78, numbered(0, 0));
  const RateRecord back = filed_at(table, 1).record;
  EXPECT_EQ(back.category, r.category);
  EXPECT_EQ(back.subcategory, r.subcategory);
  EXPECT_EQ(back.code, r.code);
  EXPECT_EQ(back.label1.view(), r.label1.view());
  EXPECT_EQ(back.label2.view(), r.label2.view());
  EXPECT_EQ(back.selector1.view(), r.selector1.view());
  EXPECT_EQ(back.selector2.view(), r.selector2.view());
  EXPECT_EQ(back.selector3.view(), r.selector3.view());
  EXPECT_EQ(back.selector4.view(), r.selector4.view());
  EXPECT_EQ(back.result_text.view(), r.result_text.view());
  EXPECT_EQ(back.result_code.view(), r.result_code.view());
  EXPECT_EQ(std::memcmp(&back.value1, &r.value1, sizeof r.value1), 0);
  EXPECT_EQ(back.value2, r.value2);
  EXPECT_EQ(back.status, r.status);
  const std::vector<RateRecord> list = records_of(table, key);
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0].label2.view(), r.label2.view());
}

// 3/4/-7 gives the key 3,399,999,993, which also reads as 3/3/99,999,993, and 1/12/0 shares
// 2,200,000,000 with 2/2/0. In such cases category, subcategory and code have to be kept beside
// the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordRoundTrip,
    ::testing::Values(RoundTripCase{"EmptyTexts", 12, 3, 4567, 0},
                      RoundTripCase{"ShortTexts", 12, 3, 4567, 3},
                      RoundTripCase{"FullFields", 12, 3, 4567, 99},
                      RoundTripCase{"NegativeCategory", -1, 0, 5, 99},
                      RoundTripCase{"SubcategoryOfTwoDigits", 1, 12, 0, 10},
                      RoundTripCase{"CodeOfNineDigits", 0, 0, 100'000'000, 99},
                      RoundTripCase{"NegativeCode", 3, 4, -7, 0},
                      RoundTripCase{"Extremes", std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min(), 99}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace unitrate
