#include "store/rate_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "store/rate_key.h"

namespace unitrate {
namespace {

RateRecord numbered(std::int32_t code, std::int32_t serial) {
  RateRecord record;
  record.code = code;
  record.status = serial;  // marks the record, to check the order
  return record;
}

std::vector<std::int32_t> serials_of(const RateTable& table, RateKey key) {
  std::vector<std::int32_t> serials;
  for (const FiledRecord* filed = first_record(table, key); filed != nullptr;
       filed = next_record(table, *filed)) {
    serials.push_back(filed->record.status);
  }
  return serials;
}

TEST(RateTable, EmptyTableHasNoKeys) {
  RateTable table;
  EXPECT_EQ(first_record(table, 0), nullptr);
}

TEST(RateTable, KeepsEachKeysRecordsInFilingOrderAcrossChunks) {
  // Three keys interleaved over more than two chunks of records.
  RateTable table;
  const std::int32_t total = 3 * static_cast<std::int32_t>(RateTable::CHUNK_RECORDS) + 7;
  for (std::int32_t serial = 0; serial < total; ++serial) {
    file_record(table, serial % 3, numbered(serial % 3, serial));
  }
  EXPECT_EQ(table.size, static_cast<std::uint32_t>(total));
  for (RateKey key = 0; key < 3; ++key) {
    const std::vector<std::int32_t> serials = serials_of(table, key);
    ASSERT_EQ(serials.size(), static_cast<std::size_t>((total - key + 2) / 3));
    for (std::size_t i = 0; i < serials.size(); ++i) {
      ASSERT_EQ(serials[i], static_cast<std::int32_t>(key + 3 * i));
    }
  }
  EXPECT_EQ(first_record(table, 3), nullptr);
}

TEST(RateTable, IdenticalRecordsAreAllKept) {
  RateTable table;
  for (int i = 0; i < 3; ++i) file_record(table, 42, numbered(42, 7));
  EXPECT_EQ(serials_of(table, 42), (std::vector<std::int32_t>{7, 7, 7}));
}

TEST(RateTable, KeysAreEqualOnlyInAll64Bits) {
  RateTable table;
  const RateKey big = RateKey{1} << 40;
  file_record(table, big, numbered(0, 1));
  file_record(table, big + 1, numbered(0, 2));
  file_record(table, -big, numbered(0, 3));
  EXPECT_EQ(serials_of(table, big), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(serials_of(table, big + 1), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(serials_of(table, -big), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(first_record(table, 0), nullptr);
}

TEST(RateTable, ClearReleasesEverything) {
  RateTable table;
  file_record(table, 1, numbered(1, 1));
  clear(table);
  EXPECT_EQ(first_record(table, 1), nullptr);
  file_record(table, 1, numbered(1, 2));
  EXPECT_EQ(serials_of(table, 1), (std::vector<std::int32_t>{2}));
}

}  // namespace
}  // namespace unitrate
