// The query table's CSV rows: every field as query writes it, quoted where
// CSV needs it, at the longest a row can be, and behind text already in
// the output.
#include "formats/query_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using testing::CaseName;

// One lookup, as question and answer, with the exact row it must produce, line end included.
struct RowCase {
  const char* name;
  Query query;
  int result;
  std::string text;  // up to the buffer's size; no NUL when it fills it
  std::string code;
  float value1;
  float value2;
  const char* explanation;  // nullptr: none
  std::string row;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// The text and code are copied without a terminating NUL and without a bound, so a case must not
// give more bytes than the answer's arrays hold.
LookupAnswer answer_of(const RowCase& c) {
  LookupAnswer answer;
  answer.result = c.result;
  std::memcpy(answer.text, c.text.data(), c.text.size());
  std::memcpy(answer.code, c.code.data(), c.code.size());
  answer.value1 = c.value1;
  answer.value2 = c.value2;
  return answer;
}

// The order is category, code, subcategory, the order of the columns in the row. All three are the
// same type, so the compiler does not notice a swap.
Query query_of(std::int32_t category, std::int32_t code, std::int32_t subcategory,
               std::array<std::string, 4> selectors) {
  Query query;
  query.category = category;
  query.code = code;
  query.subcategory = subcategory;
  query.selectors = std::move(selectors);
  return query;
}

// ROW_CASES copies this string while it is being initialized. Within one source file that happens
// in order of definition, so this has to stay above the table.
const std::string FULL_OF_QUOTES(UNITRATE_TEXT_BUFFER_SIZE, '"');

// The result's bits choose which outputs are written: 8 the text, 4 the code, 2 value1, 1 value2.
// So 2 + 8 writes "Steel" and 0.5 and leaves the code and value2 empty although the answer holds
// both. A result of -1 has all bits set, yet its four outputs stay empty. The lowest int32 is
// spelled -2147483647 - 1 because 2147483648 does not fit an int.
const RowCase ROW_CASES[] = {
    {"hit with every output", query_of(12, 4567, 3, {"C30", "Slab", "M3", "150MM"}), 15, "Concrete",
     "C3045", 118.75F, 96.5F, nullptr,
     "12,4567,3,C30,Slab,M3,150MM,15,Concrete,C3045,118.75,96.5\n"},
    {"miss: outputs left empty", query_of(0, 1, 0, {"ZZZ", "", "", ""}), 0, "stale", "OLD", 1.0F,
     2.0F, nullptr, "0,1,0,ZZZ,,,,0,,,,\n"},
    {"deletion marker", query_of(-1, 5, 0, {"N", "", "", ""}), -1, "DELETE", "", 0.0F, 0.0F,
     nullptr, "-1,5,0,N,,,,-1,,,,\n"},
    {"only the outputs the result names", query_of(1, 2, 3, {"S", "", "", ""}), 2 + 8, "Steel", "X",
     0.5F, 7.0F, nullptr, "1,2,3,S,,,,10,Steel,,0.5,\n"},
    {"extreme integers and values",
     query_of(-2147483647 - 1, 2147483647, -2147483647 - 1, {"a", "b", "c", "d"}), 3, "", "",
     -3.4028235e38F, 1e-45F, nullptr,
     "-2147483648,2147483647,-2147483648,a,b,c,d,3,,,-3.4028235e+38,1e-45\n"},
    {"selectors that need quotes", query_of(7, 1, 1, {"a,b", "say \"hi\"", "two\nlines", "cr\r"}),
     0, "", "", 0.0F, 0.0F, nullptr,
     "7,1,1,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\",0,,,,\n"},
    {"blanks and tabs kept", query_of(7, 1, 1, {" S\tT ", "A  B", "", ""}), 0, "", "", 0.0F, 0.0F,
     nullptr, "7,1,1, S\tT ,A  B,,,0,,,,\n"},
    {"result text filling its buffer, all quotes", query_of(1, 1, 1, {"", "", "", ""}), 8 + 4,
     FULL_OF_QUOTES, "\"\"\"\"\"", 0.0F, 0.0F, nullptr,
     "1,1,1,,,,,12,\"" + std::string(2 * UNITRATE_TEXT_BUFFER_SIZE, '"') + "\",\"" +
         std::string(10, '"') + "\",,\n"},
    {"values without a decimal form", query_of(1, 1, 1, {"", "", "", ""}), 3, "", "",
     std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), nullptr,
     "1,1,1,,,,,3,,,inf,nan\n"},
    {"with an explanation", query_of(2, 5, 2, {"S", "", "", ""}), 2, "", "", 4.5F, 0.0F,
     "filed as 1/12/5, \"first\"", "2,5,2,S,,,,2,,,4.5,,\"filed as 1/12/5, \"\"first\"\"\"\n"},
    {"with an empty explanation", query_of(2, 5, 2, {"S", "", "", ""}), 2, "", "", 4.5F, 0.0F, "",
     "2,5,2,S,,,,2,,,4.5,,\n"},
};

class QueryCsvRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(QueryCsvRows, FieldsAsWritten) {
  const RowCase& c = GetParam();
  // A std::string cannot be made from a null pointer, hence the stand-by empty text. The call
  // below still passes nullptr when there is no explanation: that leaves the column out, while an
  // empty explanation adds a comma and an empty field.
  const std::string explanation = c.explanation != nullptr ? c.explanation : "";
  // Text already present must be kept, which shows that the row is appended.
  std::string out = "earlier rows\n";
  append_query_csv_row(out, c.query, answer_of(c),
                       c.explanation != nullptr ? &explanation : nullptr);
  EXPECT_EQ(out, "earlier rows\n" + c.row);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryCsvRows, ::testing::ValuesIn(ROW_CASES), CaseName());

// A row as long as a row can be: the space reserved for it holds it.
TEST(QueryCsvRows, LongestRow) {
  const std::string quotes(200, '"');
  const Query query =
      query_of(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, {quotes, quotes, quotes, quotes});
  LookupAnswer answer;
  answer.result = 15;
  // Fills the array to its last byte with no NUL, so the writer has to stop at the array's size.
  // Each quote doubles in the row.
  std::memset(answer.text, '"', sizeof answer.text);
  std::memset(answer.code, '"', sizeof answer.code);
  answer.value1 = -1.17549435e-38F;
  // The bytes are in little-endian order and make the pattern 0xffc00001, the one in the expected
  // row. Copying them keeps the payload exact.
  std::memcpy(&answer.value2, "\x01\x00\xc0\xff", 4);  // a NaN with a payload
  const std::string explanation(300, '"');
  std::string out;
  append_query_csv_row(out, query, answer, &explanation);
  // 200 quotes become 400 when doubled, plus the enclosing pair.
  const std::string quoted = "\"" + std::string(400, '"') + "\"";
  EXPECT_EQ(out, "-2147483648,-2147483648,-2147483648," + quoted + "," + quoted + "," + quoted +
                     "," + quoted + ",15,\"" + std::string(2 * sizeof answer.text, '"') + "\",\"" +
                     std::string(2 * sizeof answer.code, '"') +
                     "\",-1.1754944e-38,nan:0xffc00001,\"" + std::string(600, '"') + "\"\n");
}

}  // namespace
}  // namespace unitrate::tool
