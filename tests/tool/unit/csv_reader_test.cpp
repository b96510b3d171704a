// The CSV reader: rows and fields, where each stands, and its errors; and
// the rate table on top of it: columns by the header row, rows to records.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "streamed_reading.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::read_table;
using testing::streamed_csv_rows;

// One input and the rows expected from it, in the text form of streamed_csv_rows: the line where a
// row starts, then its fields as text@line:column, joined by "|". "a,b\n" gives "1: a@1:1|b@1:3".
struct CsvCase {
  const char* name;
  std::string data;
  // Places count from 1, and a quoted field stands at its opening quote: in "a,b","c""d","" the
  // fields begin at columns 1, 7 and 14, as the quotes and the doubled quote take up columns
  // though they are not in the text.
  std::vector<std::string> rows;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CsvCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

const CsvCase CSV_CASES[] = {
    {"LF rows", "a,b\n1,2\n", {"1: a@1:1|b@1:3", "2: 1@2:1|2@2:3"}},
    {"CRLF rows", "a,b\r\n1,2\r\n", {"1: a@1:1|b@1:3", "2: 1@2:1|2@2:3"}},
    {"no line break at the end", "a\n1", {"1: a@1:1", "2: 1@2:1"}},
    {"byte order mark",
     "\xEF\xBB\xBF"
     "a\n1\n",
     {"1: a@1:1", "2: 1@2:1"}},
    {"byte order mark only at the start", "a\n\xEF\xBB\xBF\n", {"1: a@1:1", "2: \xEF\xBB\xBF@2:1"}},
    {"empty lines anywhere", "\n\r\na\n\n\n1\n\n", {"3: a@3:1", "6: 1@6:1"}},
    {"comments before the first row only",
     "# dataset_tag \"A\"\r\n#x,\"y\na\n# a row\n",
     {"3: a@3:1", "4: # a row@4:1"}},
    {"empty fields", ",,\na,\n", {"1: @1:1|@1:2|@1:3", "2: a@2:1|@2:3"}},
    {"quoted fields", "\"a,b\",\"c\"\"d\",\"\"\n", {"1: a,b@1:1|c\"d@1:7|@1:14"}},
    {"line break inside quotes counts lines",
     "\"x\r\ny\",z\nw\n",
     {"1: x\r\ny@1:1|z@2:4", "3: w@3:1"}},
    {"lone CR is a byte of the field", "a\rb,c\r\n", {"1: a\rb@1:1|c@1:5"}},
    {"CR alone ends lines where no LF comes",
     "a,b\r\r1,\"x\ry\"\r2",
     {"1: a@1:1|b@1:3", "3: 1@3:1|x\ry@3:3", "5: 2@5:1"}},
    {"blanks are kept", " a ,\tb\t\n", {"1:  a @1:1|\tb\t@1:5"}},
    {"quoted field at the end of the data", "a,\"b\"", {"1: a@1:1|b@1:3"}},
    {"bytes as they are", "\xFF\x00,\xC3\xA9\n"s, {"1: \xFF\x00@1:1|\xC3\xA9@1:4"s}},
    {"nothing", "", {}},
};

class CsvReaderReads : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderReads, RowsFieldsAndPlaces) {
  // Whole lists are compared, so a row too many, a missing one or a changed order fails as well as
  // a wrong place.
  EXPECT_EQ(streamed_csv_rows(GetParam().data), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderReads, ::testing::ValuesIn(CSV_CASES), CaseName());

// Serves both levels: CSV_ERRORS for the row reader and CSV_TABLE_ERRORS for the rate table, whose
// messages differ in form.
struct CsvErrorCase {
  const char* name;
  std::string data;
  // From the row reader, the row's first line, "error", then the place of the fault; the two lines
  // differ when quotes span lines, as in "1: error 2:4". From the table, "t.csv:line:column: " and
  // the text.
  std::string message;
};

void PrintTo(const CsvErrorCase& c, std::ostream* os) { *os << c.name; }

// The data's last row and its error.
const CsvErrorCase CSV_ERRORS[] = {
    {"quote inside an unquoted field", "ab\"c\n", "1: error 1:3 quote inside an unquoted field"},
    {"text after a closing quote", "x,\"a\"b\n", "1: error 1:6 text after a closing quote"},
    {"blank after a closing quote", "\"a\" \n", "1: error 1:4 text after a closing quote"},
    {"quoted field left open, at its start", "a\n1,\"open\n\n",
     "2: error 2:3 quoted field is not closed"},
    {"text after a quote that spans lines", "\"a\nbc\"d\n",
     "1: error 2:4 text after a closing quote"},
};

class CsvReaderRejects : public ::testing::TestWithParam<CsvErrorCase> {};

TEST_P(CsvReaderRejects, AtThePlaceOfTheFault) {
  const std::vector<std::string> rows = streamed_csv_rows(GetParam().data);
  // An assertion that ends the test here, as back() on an empty vector is undefined. Rows before
  // the broken one are not compared.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderRejects, ::testing::ValuesIn(CSV_ERRORS), CaseName());

// The table level: the header row maps fields to columns in any order,
// and rows must match the header's width.
TEST(CsvRecords, MapsFieldsByTheHeaderRow) {
  // The header's order differs from the usual one and " selector1 " has blanks around it, which
  // must not keep the name from matching. Both status cells agree with their rows, so not even a
  // warning is expected.
  const testing::TableReading reading = read_table(
      "status,code, selector1 ,category,subcategory,value2\n"
      "1,7,A,1,2,0.5\n"
      "0,8,,3,4,\n",
      TableFormat::csv);
  EXPECT_TRUE(reading.errors.empty());
  const std::vector<RateFileRecord>& records = reading.records;
  // Stops before the indexing below could run past the end.
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].category, 1);
  EXPECT_EQ(records[0].subcategory, 2);
  EXPECT_EQ(records[0].code, 7);
  EXPECT_EQ(records[0].selector1, "A");
  EXPECT_EQ(records[0].value2, 0.5F);
  // No column is named value1, and the second row's value2 cell is empty: both ways of giving
  // nothing must end as ABSENT_VALUE.
  EXPECT_EQ(records[0].value1, ABSENT_VALUE);
  EXPECT_EQ(records[1].code, 8);
  EXPECT_EQ(records[1].value2, ABSENT_VALUE);
}

// The status column is checked, never taken: the file holds the status
// that the other fields give (here value2 alone: 1, or nothing: 0). A
// blank one is not checked.
TEST(CsvRecords, ChecksTheStatusColumnAgainstTheOtherFields) {
  // The rows with status 15 and -1 hold readable integers that disagree, which only warns and
  // keeps the record. "banana" is no integer, an error that drops its row. Blanks around 0 do no
  // harm.
  const testing::TableReading reading = read_table(
      "status,code,category,subcategory,value2\n"
      "1,7,1,2,0.5\n"
      "15,8,3,4,0.5\n"
      ",9,3,4,\n"
      " 0 ,10,3,4,\n"
      "banana,11,3,4,\n"
      "-1,12,3,4,\n",
      TableFormat::csv);
  std::vector<std::int32_t> codes;
  for (const RateFileRecord& record : reading.records) codes.push_back(record.code);
  // Code 11 alone is missing, the row of "banana".
  EXPECT_EQ(codes, (std::vector<std::int32_t>{7, 8, 9, 10, 12}));
  EXPECT_EQ(reading.errors,
            (std::vector<std::string>{
                "t.csv:3:1: warning: status 15 differs from 1, what the other fields give; the "
                "file takes 1",
                "t.csv:6:1: status: \"banana\" is not an integer",
                "t.csv:7:1: warning: status -1 differs from 0, what the other fields give; the "
                "file takes 0"}));
}

TEST(CsvRecords, HeaderOnlyGivesNoRecord) {
  // A header with no rows under it is a valid empty table, unlike data without a header, which
  // CSV_TABLE_ERRORS expects to fail.
  const testing::TableReading reading =
      read_table("# a comment\ncategory,subcategory,code\n", TableFormat::csv);
  EXPECT_TRUE(reading.records.empty());
  EXPECT_TRUE(reading.errors.empty());
}

// A fault is placed at the cell that shows it. A short row "1,2" is reported at its last field,
// column 3; a long row "1,2,3,4,5" at the first field beyond the header's three, column 7. A
// column that is missing altogether has no cell, so it is reported at 1:1.
const CsvErrorCase CSV_TABLE_ERRORS[] = {
    {"no header row", "# only a comment\n", "t.csv:1:1: no header row naming the columns"},
    {"unknown column", "category,subcategory,code,x\n", "t.csv:1:27: unknown column \"x\""},
    {"repeated column", "code,category,subcategory,code\n", "t.csv:1:27: repeated column \"code\""},
    {"repeated status", "status,category,subcategory,code,status\n",
     "t.csv:1:34: repeated column \"status\""},
    {"missing key column", "category,code\n", "t.csv:1:1: no column subcategory"},
    {"row too short", "category,subcategory,code\n1,2\n",
     "t.csv:2:3: row has 2 fields, the header names 3"},
    {"row too long", "category,subcategory,code\n1,2,3,4,5\n",
     "t.csv:2:7: row has 5 fields, the header names 3"},
    {"bad cell", "category,subcategory,code\n1,2,x\n", "t.csv:2:5: code: \"x\" is not an integer"},
};

class CsvRecordsRejects : public ::testing::TestWithParam<CsvErrorCase> {};

TEST_P(CsvRecordsRejects, AtThePlaceOfTheFault) {
  const testing::TableReading reading = read_table(GetParam().data, TableFormat::csv);
  // None of these inputs may leave a record behind, including those where only a data row is at
  // fault.
  EXPECT_TRUE(reading.records.empty());
  ASSERT_FALSE(reading.errors.empty());
  EXPECT_EQ(reading.errors.front(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvRecordsRejects, ::testing::ValuesIn(CSV_TABLE_ERRORS),
                         CaseName());

}  // namespace

}  // namespace unitrate::tool
