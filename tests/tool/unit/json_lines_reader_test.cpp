// The JSON Lines reader: the token scanner's strings and numbers, objects
// per line, the mapping of keys to columns, and where each error stands.
#include "formats/json_lines_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "formats/json_scanner.h"
#include "streamed_reading.h"
#include "unit_test_support.h"

namespace unitrate::tool {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::tool_error_of;

// The bytes that one JSON string (quotes included) decodes to.
std::string decoded(const std::string& json) {
  // The scanner is given a bare value instead of an object line, so the string rules are tested
  // apart from the rules for keys and braces.
  JsonScanner scanner(json, 1, "t.jsonl");
  std::string bytes = scanner.value().text;
  // Unread input after the value means that the scanner stopped early. The returned marker equals
  // no expected text in STRING_CASES, so such a case fails even if the bytes so far were right.
  if (!scanner.at_end()) return "(not all read)";
  return bytes;
}

struct StringCase {
  const char* name;
  // Mostly raw literals, so that the backslashes reach the scanner instead of being resolved by
  // the compiler.
  std::string json;
  std::string bytes;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

const StringCase STRING_CASES[] = {
    {"empty", R"("")", ""},
    {"short escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
    {"ASCII by \\u", R"("\u0041\u007e")", "A~"},
    {"NUL by \\u", R"("a\u0000b")", "a\0b"s},
    {"two-byte code point", R"("\u00e9")", "\xC3\xA9"},
    {"three-byte code point, upper-case hex", R"("\u20AC")", "\xE2\x82\xAC"},
    {"surrogate pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
    {"highest code point", R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
    {"escaped bytes", R"("\udc80\udcff")", "\x80\xFF"},
    {"bytes in hex", R"({"hex":"636166ff00"})", std::string("caf\xFF\0", 5)},
    {"bytes in upper-case hex", R"({ "hex" : "C3A9" })", "\xC3\xA9"},
    {"no bytes in hex", R"({"hex":""})", ""},
    {"escaped byte between characters", R"("a\udcc3b")",
     "a\xC3"
     "b"},
    {"raw UTF-8", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    {"DEL is not a control character", "\"\x7F\"", "\x7F"},
};

class JsonScannerDecodes : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonScannerDecodes, StringsToBytes) {
  EXPECT_EQ(decoded(GetParam().json), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonScannerDecodes, ::testing::ValuesIn(STRING_CASES), CaseName());

// The objects of `data`, one per line that is not blank, read line by
// line (a byte order mark first is passed over, as the table reader does).
std::vector<JsonObjectLine> read_json_lines(std::string_view data) {
  // Taken off before columns are counted, so the opening brace after the mark is still column 1
  // and a first key column 2.
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);
  std::vector<JsonObjectLine> lines;
  long number = 0;
  while (!data.empty()) {
    // find gives npos for a last line without a line feed; the minimum turns that into the end of
    // the data. A CR before the line feed stays in the line, where it must pass as white space.
    const std::size_t end = std::min(data.find('\n'), data.size());
    // A new object for each line, so members of one line cannot carry over into the next.
    JsonObjectLine line;
    // False means a blank line, which adds no entry. The number is raised in the call for blank
    // lines too, so later lines keep their true numbers. A syntax error leaves this loop as an
    // exception, which JsonLinesRejects catches through tool_error_of.
    if (read_json_object_line(data.substr(0, end), ++number, "t.jsonl", line)) {
      lines.push_back(std::move(line));
    }
    // The last line may lack a line feed, and then end + 1 is past the end; remove_prefix with
    // more than the size is undefined, hence the minimum.
    data.remove_prefix(std::min(end + 1, data.size()));
  }
  return lines;
}

// A line, its members as key@column=source:text@line:column.
std::vector<std::string> members_of(const std::string& data) {
  std::vector<std::string> out;
  for (const JsonObjectLine& line : read_json_lines(data)) {
    std::string text = "line " + std::to_string(line.line) + ":";
    for (const JsonMember& m : line.members) {
      // Indexed by the integer value of the cell's source, so the order must follow that
      // enumeration, and a source added there needs a name here.
      static const char* const SOURCES[] = {"csv", "string", "number", "null"};
      // For {"a":1} this makes "a@2=number:1@1:6": the key stands at its opening quote, the value
      // at its first character.
      text += " " + m.key + "@" + std::to_string(m.key_column) + "=" +
              SOURCES[static_cast<int>(m.value.source)] + ":" + m.value.text + "@" +
              std::to_string(m.value.line) + ":" + std::to_string(m.value.column);
    }
    out.push_back(text);
  }
  return out;
}

struct LinesCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// A number keeps the text it was written in: 1E2 and -0 come back unchanged, conversion being left
// to the column that takes it. A tab counts as one column: in " {\t\"a\" : 1" the key is at 4 and
// the value at 10.
const LinesCase LINES_CASES[] = {
    {"values of each kind",
     R"({"a":"x","b":-1.5e+3,"c":null,"d":0})",
     {"line 1: a@2=string:x@1:6 b@10=number:-1.5e+3@1:14 c@22=null:@1:26 d@31=number:0@1:35"}},
    {"white space around tokens",
     " {\t\"a\" : 1 ,\"b\":2 }\r\n",
     {"line 1: a@4=number:1@1:10 b@13=number:2@1:17"}},
    {"empty object", "{}\n", {"line 1:"}},
    {"blank lines are skipped and counted", "\n \t\r\n{\"a\":1}\n\n", {"line 3: a@2=number:1@3:6"}},
    {"byte order mark", "\xEF\xBB\xBF{\"a\":1}", {"line 1: a@2=number:1@1:6"}},
    {"several lines",
     "{\"a\":1}\n{\"a\":2}\n",
     {"line 1: a@2=number:1@1:6", "line 2: a@2=number:2@2:6"}},
    {"numbers in every form",
     R"({"a":0.5,"b":1E2,"c":-0,"d":12e-1})",
     {"line 1: a@2=number:0.5@1:6 b@10=number:1E2@1:14 c@18=number:-0@1:22 "
      "d@25=number:12e-1@1:29"}},
};

class JsonLinesReads : public ::testing::TestWithParam<LinesCase> {};

TEST_P(JsonLinesReads, MembersAndPlaces) {
  EXPECT_EQ(members_of(GetParam().data), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonLinesReads, ::testing::ValuesIn(LINES_CASES), CaseName());

// Used for syntax errors, which are thrown, and for table errors, which read_table collects.
// Messages have the form "t.jsonl:line:column: text" in both.
struct JsonErrorCase {
  const char* name;
  std::string data;
  std::string message;
};

void PrintTo(const JsonErrorCase& c, std::ostream* os) { *os << c.name; }

const JsonErrorCase SYNTAX_ERRORS[] = {
    {"not an object", "[1]", "t.jsonl:1:1: expected '{' to start an object"},
    {"unquoted key", "{a:1}", "t.jsonl:1:2: expected a quoted key"},
    {"comma before the brace", "{\"a\":1,}", "t.jsonl:1:8: expected a quoted key"},
    {"no colon", "{\"a\" 1}", "t.jsonl:1:6: expected ':' after a key"},
    {"no comma", "{\"a\":1 \"b\":2}", "t.jsonl:1:8: expected ',' or '}'"},
    {"object not closed", "{\"a\":1", "t.jsonl:1:7: expected ',' or '}'"},
    {"text after the object", "{} {}", "t.jsonl:1:4: text after the end of the object"},
    {"nested object", "{\"a\":{}}",
     "t.jsonl:1:6: an object here must be {\"hex\":\"...\"}, a text's bytes in hex"},
    {"hex object with another key", "{\"a\":{\"b\":\"00\"}}",
     "t.jsonl:1:6: an object here must be {\"hex\":\"...\"}, a text's bytes in hex"},
    {"odd number of hex digits", "{\"a\":{\"hex\":\"abc\"}}",
     "t.jsonl:1:13: hex: expected an even number of hex digits"},
    {"not a hex digit", "{\"a\":{\"hex\":\"zz\"}}",
     "t.jsonl:1:13: hex: expected an even number of hex digits"},
    {"hex object not closed", "{\"a\":{\"hex\":\"00\",\"b\":1}}",
     "t.jsonl:1:17: expected '}' after the hex digits"},
    {"true", "{\"a\":true}", "t.jsonl:1:6: expected a string, a number or null"},
    {"cut null", "{\"a\":nul}", "t.jsonl:1:6: expected a string, a number or null"},
    {"minus alone", "{\"a\":-}", "t.jsonl:1:7: malformed number"},
    {"no digit after the point", "{\"a\":1.}", "t.jsonl:1:8: malformed number"},
    {"no digit in the exponent", "{\"a\":1e+}", "t.jsonl:1:9: malformed number"},
    {"leading zero", "{\"a\":01}", "t.jsonl:1:7: expected ',' or '}'"},
    {"plus sign", "{\"a\":+1}", "t.jsonl:1:6: expected a string, a number or null"},
    {"string not closed", "{\"a\":\"x", "t.jsonl:1:8: string is not closed"},
    {"raw tab in a string", "{\"a\":\"x\ty\"}",
     "t.jsonl:1:8: control character in a string (write it as an escape)"},
    {"unknown escape", R"({"a":"\q"})", "t.jsonl:1:8: unknown escape"},
    {"escape at the end of the line", "{\"a\":\"\\", "t.jsonl:1:8: unknown escape"},
    {"short \\u", R"({"a":"\u12"})", "t.jsonl:1:11: \\u needs four hex digits"},
    {"lone high surrogate", R"({"a":"x\ud800y"})",
     "t.jsonl:1:8: lone surrogate escape (only \\udc80 to \\udcff stand for single bytes)"},
    {"high surrogate before a character", R"({"a":"\ud800\u0041"})",
     "t.jsonl:1:7: lone surrogate escape (only \\udc80 to \\udcff stand for single bytes)"},
    {"lone low surrogate below the byte range", R"({"a":"\udc7f"})",
     "t.jsonl:1:7: lone surrogate escape (only \\udc80 to \\udcff stand for single bytes)"},
    {"raw byte that is not UTF-8", "{\"a\":\"x\xFF\"}",
     "t.jsonl:1:8: bytes that are not UTF-8 (write a text that holds them as {\"hex\":\"...\"}, "
     "its bytes in hex)"},
    {"raw encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}",
     "t.jsonl:1:7: bytes that are not UTF-8 (write a text that holds them as {\"hex\":\"...\"}, "
     "its bytes in hex)"},
    {"error on a later line", "{}\n\n{\"a\":x}",
     "t.jsonl:3:6: expected a string, a number or null"},
};

class JsonLinesRejects : public ::testing::TestWithParam<JsonErrorCase> {};

TEST_P(JsonLinesRejects, AtThePlaceOfTheFault) {
  // The lines that were read are dropped, as the exception's message is what counts. The lambda
  // needs no capture because GetParam is static.
  EXPECT_EQ(tool_error_of([] { read_json_lines(GetParam().data); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonLinesRejects, ::testing::ValuesIn(SYNTAX_ERRORS), CaseName());

// Numbers may also be strings that hold them, integers as reals.
TEST(JsonLinesRecords, MapsKeysToColumnsAndSkipsTheHeaderObject) {
  // The first object has only header keys, so it yields no record and the data starts with the
  // second line. Status 10 is what a text and value1 give together, so the absence of a warning
  // also shows that a NaN counts as a value that is present.
  const testing::TableReading reading = testing::read_table(
      "{\"dataset_tag\":\"SMP\",\"unit_system\":\"MET\"}\n"
      "{\"status\":10,\"code\":7,\"category\":1,\"subcategory\":2,\"result_text\":\"t\","
      "\"value1\":\"nan\",\"value2\":null}\n"
      "{\"code\":\"8\",\"category\":3,\"subcategory\":4,\"value1\":\"2.5\"}\n",
      TableFormat::json);
  EXPECT_TRUE(reading.errors.empty());
  const std::vector<RateFileRecord>& records = reading.records;
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].category, 1);
  EXPECT_EQ(records[0].subcategory, 2);
  EXPECT_EQ(records[0].code, 7);
  EXPECT_EQ(records[0].result_text, "t");
  // NaN is unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(records[0].value1));
  // A null is read as no value, the same as a key left out.
  EXPECT_EQ(records[0].value2, ABSENT_VALUE);
  EXPECT_EQ(records[1].code, 8);
  EXPECT_EQ(records[1].value1, 2.5F);
}

// A line past the most a row may hold is refused before it is kept whole,
// and the next line read: a line that ends in the first block read, and
// one that runs over several.
TEST(JsonLinesRecords, ALineOverTheLimitIsAnErrorAndTheNextLineRead) {
  // Used before and after the long line with the same key both times; two records are expected, so
  // a repeated record is not refused at this level.
  const std::string good = "{\"category\":1,\"subcategory\":0,\"code\":1}\n";
  // Both sizes are over the limit of 65536 bytes: 102400 and 3145728, before the key and braces
  // are added.
  for (const std::size_t size : {std::size_t{100} * 1024, std::size_t{3} * 1024 * 1024}) {
    const std::string long_line = "{\"label1\":\"" + std::string(size, 'x') + "\"}\n";
    const testing::TableReading reading =
        testing::read_table(good + long_line + good, TableFormat::json);
    EXPECT_EQ(reading.records.size(), 2U);
    // Exactly one error: had the reader taken the rest of the long line for lines of their own,
    // more would follow.
    EXPECT_EQ(reading.errors, std::vector<std::string>{
                                  "t.jsonl:2:1: line is longer than 65536 bytes, the most a row "
                                  "may hold"});
  }
}

// A fault of a key is placed at the key and a fault of a value at the value: the unknown "x" is at
// column 40, while the bad status after the same three members is at 49, past its key. A missing
// key is placed at the start of its line. The disagreeing status is a warning, yet it comes in the
// same list.
const JsonErrorCase JSON_TABLE_ERRORS[] = {
    {"unknown key", "{\"category\":1,\"subcategory\":0,\"code\":1,\"x\":1}",
     "t.jsonl:1:40: unknown key \"x\""},
    {"repeated key", "{\"code\":1,\"code\":2}", "t.jsonl:1:11: repeated key \"code\""},
    {"repeated status", "{\"status\":1,\"status\":2}", "t.jsonl:1:13: repeated key status"},
    {"status not a number", "{\"category\":1,\"subcategory\":0,\"code\":1,\"status\":\"x\"}",
     "t.jsonl:1:49: status: \"x\" is not an integer"},
    {"status that disagrees",
     "{\"category\":1,\"subcategory\":0,\"code\":1,\"result_code\":\"X\",\"status\":0}",
     "t.jsonl:1:67: warning: status 0 differs from 4, what the other fields give; the file takes "
     "4"},
    {"missing key", "{\"category\":1,\"code\":1}", "t.jsonl:1:1: subcategory: missing"},
    {"header object not first",
     "{\"category\":1,\"subcategory\":0,\"code\":1}\n{\"unit_system\":\"\"}",
     "t.jsonl:2:1: a header object must be the first line"},
    {"unknown key in the header object", "{\"dataset_tag\":\"A\",\"code\":1}",
     "t.jsonl:1:20: unknown key \"code\" in the header object"},
};

class JsonLinesRecordsRejects : public ::testing::TestWithParam<JsonErrorCase> {};

TEST_P(JsonLinesRecordsRejects, AtThePlaceOfTheFault) {
  const testing::TableReading reading = testing::read_table(GetParam().data, TableFormat::json);
  // Ends the test before front() is called on an empty vector.
  ASSERT_FALSE(reading.errors.empty());
  // Only the first message is compared and nothing is said of the records, as some of these inputs
  // rightly keep one: the status warning does not drop its row, and a good line precedes the
  // misplaced header object.
  EXPECT_EQ(reading.errors.front(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonLinesRecordsRejects, ::testing::ValuesIn(JSON_TABLE_ERRORS),
                         CaseName());

}  // namespace
}  // namespace unitrate::tool
