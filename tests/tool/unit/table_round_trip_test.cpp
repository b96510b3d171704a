// What the CSV and JSON Lines writers write, their readers read back to
// the same records: every text byte and every float bit pattern.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "float_patterns.h"
#include "formats/csv_writer.h"
#include "formats/json_lines_writer.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"
#include "streamed_reading.h"
#include "support/float_bits.h"

namespace unitrate::tool {
namespace {

using unitrate::testing::bits_of;
using unitrate::testing::float_from_bits;

// A text as the library stores it: no NUL, no blank at either end, at
// most `room` bytes; otherwise any byte, commas, quotes, line breaks and
// bytes that are not UTF-8 included.
std::string random_text(std::mt19937& random, std::size_t room) {
  std::string text(random() % (room + 1), ' ');
  for (char& c : text) c = static_cast<char>(1 + random() % 255);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Records whose value1 runs through every class of float pattern, with
// random integers, texts and value2.
std::vector<RateFileRecord> sample_records() {
  std::mt19937 random(153);
  std::vector<RateFileRecord> records;
  for (const std::uint32_t bits : testing::patterns_of_every_class()) {
    RateFileRecord record;
    for (const RecordColumn& column : RECORD_COLUMNS) {
      switch (column.kind) {
        case ColumnKind::integer:
          record.*column.integer = static_cast<std::int32_t>(random());
          break;
        case ColumnKind::text:
          record.*column.text = random_text(random, column.field.width - 1);
          break;
        case ColumnKind::value:
          record.*column.value = float_from_bits(static_cast<std::uint32_t>(random()));
          break;
      }
    }
    record.value1 = float_from_bits(bits);
    records.push_back(record);
  }
  return records;
}

std::int32_t status_of(const RateFileRecord& record) {
  return status_of_results(record.result_text, !record.result_code.empty(), record.value1,
                           record.value2);
}

void expect_same_records(const testing::TableReading& reading,
                         const std::vector<RateFileRecord>& written) {
  EXPECT_TRUE(reading.errors.empty());
  const std::vector<RateFileRecord>& read = reading.records;
  ASSERT_EQ(read.size(), written.size());
  int failures = 0;
  for (std::size_t i = 0; i < read.size() && failures < 10; ++i) {
    for (const RecordColumn& column : RECORD_COLUMNS) {
      const bool same = column.kind == ColumnKind::integer
                            ? read[i].*column.integer == written[i].*column.integer
                        : column.kind == ColumnKind::text
                            ? read[i].*column.text == written[i].*column.text
                            : bits_of(read[i].*column.value) == bits_of(written[i].*column.value);
      if (!same) {
        ++failures;
        ADD_FAILURE() << "record " << i << ", " << column.name;
      }
    }
  }
}

TEST(TableRoundTrip, CsvReadsBackWhatItWrites) {
  const std::vector<RateFileRecord> records = sample_records();
  std::string table;
  append_csv_header(table, "A\"B", "\xFF\n");
  for (const RateFileRecord& record : records) append_csv_record(table, record, status_of(record));
  expect_same_records(testing::read_table(table, TableFormat::csv), records);
}

TEST(TableRoundTrip, JsonLinesReadsBackWhatItWrites) {
  const std::vector<RateFileRecord> records = sample_records();
  std::string table;
  append_json_lines_header(table, "A\"B", "\xFF\n");
  for (const RateFileRecord& record : records) {
    append_json_lines_record(table, record, status_of(record));
  }
  expect_same_records(testing::read_table(table, TableFormat::json), records);
}

}  // namespace
}  // namespace unitrate::tool
