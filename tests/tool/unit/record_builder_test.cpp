// The record builder: a row's cells to a file record, by kind of column,
// and the errors of each kind.
#include "records/record_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/float_bits.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::tool_error_of;
using unitrate::testing::bits_of;

// A row of cells by column name; each cell sits at line 2 and a column
// of its own, so that an error names which one it is.
class Row {
 public:
  // Setting a column again replaces its cell. Tests use this to fill a valid key first and then
  // spoil one column.
  Row& set(std::string_view column, CellSource source, std::string text) {
    const auto index = find_column(column);
    EXPECT_TRUE(index.has_value()) << column;
    InputCell& cell = cells_.at(*index);
    // The column number follows from the index, so selector1 at index 5 sits at 51. The expected
    // error messages are written from this formula, and changing it or the order of columns
    // changes them.
    cell = InputCell{source, std::move(text), 2, static_cast<long>(*index) * 10 + 1};
    // Kept apart from the text, because a cell that is present but empty is not the same as a
    // column that is absent.
    given_[*index] = true;
    return *this;
  }
  Row& csv(std::string_view column, std::string text) {
    return set(column, CellSource::csv_field, std::move(text));
  }
  // The three key columns are the ones a row cannot do without, so nearly every test starts here.
  // The numbers go in as CSV text and pass through the integer reader like real input.
  Row& key(std::int32_t category, std::int32_t subcategory, std::int32_t code) {
    return csv("category", std::to_string(category))
        .csv("subcategory", std::to_string(subcategory))
        .csv("code", std::to_string(code));
  }

  RateFileRecord build() const {
    RowCells cells{};
    // A null pointer stands for a column the input does not have. The others point into this row,
    // so it has to outlive the call.
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i) cells[i] = given_[i] ? &cells_[i] : nullptr;
    // The line and the file name become the front of each error, "t.csv:2:", followed by the
    // cell's column.
    return build_record(cells, 2, "t.csv");
  }

 private:
  std::array<InputCell, COLUMN_COUNT> cells_{};
  std::array<bool, COLUMN_COUNT> given_{};
};

// Several inputs sit at a limit or carry blanks on purpose: result_text has the full 28 bytes, the
// labels and value1 must lose their outer blanks, and the tab inside selector2 must stay.
TEST(RecordBuilder, FillsEveryFieldFromItsColumn) {
  Row row;
  row.key(-12, 3, 99'999'999)
      .csv("label1", " label one ")
      .csv("label2", "\tlabel two")
      .csv("selector1", "ABC")
      .csv("selector2", "a b\tc")
      .csv("selector3", "HR")
      .csv("selector4", "12345678")
      .csv("result_text", "1234567890123456789012345678")
      .csv("result_code", "C3045")
      .csv("value1", " 118.75 ")
      .set("value2", CellSource::json_string, "nan:0x7fc00001");
  const RateFileRecord record = row.build();
  EXPECT_EQ(record.category, -12);
  EXPECT_EQ(record.subcategory, 3);
  EXPECT_EQ(record.code, 99'999'999);
  EXPECT_EQ(record.label1, "label one");
  EXPECT_EQ(record.label2, "label two");
  EXPECT_EQ(record.selector1, "ABC");
  EXPECT_EQ(record.selector2, "a b\tc");
  EXPECT_EQ(record.selector3, "HR");
  EXPECT_EQ(record.selector4, "12345678");
  EXPECT_EQ(record.result_text, "1234567890123456789012345678");
  EXPECT_EQ(record.result_code, "C3045");
  // 118.75 has an exact float form, so plain equality is enough.
  EXPECT_EQ(record.value1, 118.75F);
  // A NaN compares unequal to everything, so its payload can only be checked through the bits.
  EXPECT_EQ(bits_of(record.value2), 0x7fc00001U);
}

TEST(RecordBuilder, MissingTextsAreEmptyAndMissingValuesAbsent) {
  Row row;
  row.key(1, 2, 3);
  const RateFileRecord record = row.build();
  // Walking the column table and its member pointers means that a text or value column added later
  // is checked too. Integer columns are left out because a missing one is an error, not a default.
  for (const RecordColumn& column : RECORD_COLUMNS) {
    if (column.kind == ColumnKind::text) {
      EXPECT_EQ(record.*column.text, "") << column.name;
    }
    if (column.kind == ColumnKind::value) {
      // An absent value is stored as -999, which is also why an explicit -999 in the input reads
      // as absent.
      EXPECT_EQ(bits_of(record.*column.value), bits_of(ABSENT_VALUE)) << column.name;
    }
  }
}

struct ValueCase {
  const char* name;
  CellSource source;
  std::string text;
  std::uint32_t bits;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Blank means absent only for a CSV field, where nothing else can say it. JSON has null for that,
// so an empty JSON string is an error for a value, as the error cases below show.
const ValueCase VALUE_CASES[] = {
    {"blank CSV field is absent", CellSource::csv_field, " \t", 0xc479c000},
    {"JSON null is absent", CellSource::json_null, "", 0xc479c000},
    {"explicit -999 is absent", CellSource::csv_field, "-999", 0xc479c000},
    {"CSV number", CellSource::csv_field, "-0", 0x80000000},
    {"JSON number", CellSource::json_number, "1e-45", 0x00000001},
    {"JSON string with a word", CellSource::json_string, "-inf", 0xff800000},
    {"JSON string with a number", CellSource::json_string, "2.5", 0x40200000},
};

class RecordBuilderValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RecordBuilderValue, ReadsAsThisBitPattern) {
  Row row;
  // The key must be valid, or the build would stop before giving a value1 to compare.
  row.key(1, 2, 3).set("value1", GetParam().source, GetParam().text);
  EXPECT_EQ(bits_of(row.build().value1), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordBuilderValue, ::testing::ValuesIn(VALUE_CASES), CaseName());

struct BuilderErrorCase {
  const char* name;
  const char* column;
  CellSource source;
  // A std::string and not a C string, so that the case with a NUL keeps all three of its bytes.
  std::string text;
  std::string message;
};

void PrintTo(const BuilderErrorCase& c, std::ostream* os) { *os << c.name; }

// Columns are at 10 * index + 1: category 1, code 11, subcategory 21,
// label1 31, selector1 51, result_text 91, value1 111.
const BuilderErrorCase ERROR_CASES[] = {
    {"text one byte too long", "selector1", CellSource::csv_field, "ABCD",
     "t.csv:2:51: selector1: text of 4 bytes does not fit (at most 3)"},
    {"long result text", "result_text", CellSource::json_string, std::string(29, 'x'),
     "t.csv:2:91: result_text: text of 29 bytes does not fit (at most 28)"},
    {"text with a NUL", "label1", CellSource::csv_field, "a\0b"s,
     "t.csv:2:31: label1: text holds a NUL byte, which would end it in the file"},
    {"JSON number for a text", "label1", CellSource::json_number, "5",
     "t.csv:2:31: label1: expected a string"},
    {"JSON null for a text", "label1", CellSource::json_null, "",
     "t.csv:2:31: label1: expected a string"},
    {"blank integer", "category", CellSource::csv_field, "  ", "t.csv:2:1: category: missing"},
    {"JSON string that holds no integer", "subcategory", CellSource::json_string, "1.0",
     "t.csv:2:21: subcategory: \"1.0\" is not an integer"},
    {"JSON null for an integer", "code", CellSource::json_null, "",
     "t.csv:2:11: code: expected an integer"},
    {"integer beyond int32", "code", CellSource::json_number, "2147483648",
     "t.csv:2:11: code: \"2147483648\" does not fit an int32"},
    {"JSON number with a fraction for an integer", "code", CellSource::json_number, "1.0",
     "t.csv:2:11: code: \"1.0\" is not an integer"},
    {"value that is no number", "value1", CellSource::csv_field, "1,5",
     "t.csv:2:111: value1: \"1,5\" is not a number"},
    {"empty JSON string for a value", "value1", CellSource::json_string, "",
     "t.csv:2:111: value1: \"\" is not a number"},
};

class RecordBuilderRejects : public ::testing::TestWithParam<BuilderErrorCase> {};

TEST_P(RecordBuilderRejects, AtTheCell) {
  Row row;
  // The key goes in first, and a case about category, subcategory or code then overwrites its
  // cell. All other cells stay valid, so the error can only come from the one under test.
  row.key(1, 2, 3).set(GetParam().column, GetParam().source, GetParam().text);
  // The full message is compared, so the position and the column's name are checked together with
  // the reason.
  EXPECT_EQ(tool_error_of([&] { row.build(); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordBuilderRejects, ::testing::ValuesIn(ERROR_CASES), CaseName());

TEST(RecordBuilder, AMissingKeyColumnIsAnErrorAtTheRow) {
  Row row;
  row.csv("category", "1").csv("code", "3");
  // There is no cell to point at, so the error gives column 1 of the row and not the 21 where a
  // subcategory cell would sit.
  EXPECT_EQ(tool_error_of([&] { row.build(); }), "t.csv:2:1: subcategory: missing");
}

TEST(HeaderText, TrimsAndFitsTheFourByteField) {
  EXPECT_EQ(header_text(" AB\t", "--tag"), "AB");
  EXPECT_EQ(header_text("", "--units"), "");
  EXPECT_EQ(header_text("MET", "--units"), "MET");
  // Blanks are trimmed before the length is measured, so the message quotes "ABCD" without them.
  // Three bytes still pass, and the second argument is what the message names as the source.
  EXPECT_EQ(tool_error_of([] { header_text(" ABCD ", "--tag"); }),
            "--tag: \"ABCD\" is longer than 3 bytes");
}

}  // namespace
}  // namespace unitrate::tool
