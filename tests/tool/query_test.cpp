// unitrate query: one load through the shared library, a table of lookups,
// each answered as the library called directly answers it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Hits, a deletion marker before a record with the same selectors, a
// record without results, two triples with one key, selectors with inner
// tabs and blanks, a byte that is not printable, a result text that fills
// its field.
void write_fixture(const std::string& path) {
  // A record is given as category, subcategory, code, while a Query below lists category, code,
  // subcategory, so 12, 3, 4567 here is 12, 4567, 3 there. The order of the records matters: the
  // deletion marker must stand before "Later", and 1/12/5 before 2/2/5, because the record found
  // first answers. Tests also count records from 0, as in "record 7" for the one with the inner
  // tab, and ADumpIsAQueryTable expects ten of them, so an insertion shifts those numbers.
  write_rate_file(
      path, {"SMP", "MET"},
      {
          rate_record(12, 3, 4567, {"C30", "Slab", "M3", "150MM"}, "Concrete", "C3045", 118.75F,
                      96.5F),
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "DELETE", "", NONE, NONE),
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "Later", "X", 1.0F, 2.0F),
          rate_record(12, 3, 4568, {"C30"}, "", "AB", NONE, 0.1F),
          rate_record(0, 0, 1, {"Z"}, "", "", NONE, NONE),
          rate_record(1, 12, 5, {"S"}, "Filed as 1/12/5", "", 3.5F, NONE),
          rate_record(2, 2, 5, {"S"}, "Filed as 2/2/5", "", 4.5F, NONE),
          rate_record(7, 1, 99'999'999, {"S\tT", "A  B", "", ""}, "Steel", "", 1450.0F, NONE),
          rate_record(7, 1, 1, {"\x01X"}, "Odd", "", 1.0F, NONE),
          rate_record(-1, 0, 5, {"N"}, std::string(29, 'W'), "", NONE, NONE),
      });
}

// The summary that EveryRowAgreesWithTheLibrary expects is a count over this table. Counting from
// 0, entry 2 is the deletion marker, entry 4 has no results, and five are not found: 12 for its
// category, 13 for its subcategory, 14 for its key, 8 and 11 for their selectors. The other eight
// are hits. The explain test picks rows 0, 2, 4, 6, 8 and 12 by position, so a new entry belongs
// at the end, with the counts adjusted.
const Query QUERIES[] = {
    {12, 4567, 3, "C30", "Slab", "M3", "150MM"},
    {12, 4567, 3, " C30", "Slab", "M3", "150MM\t"},  // trimmed by the library
    {12, 4567, 3, "C40", "Slab", "M3", "150MM"},     // the deletion marker comes first
    {12, 4568, 3, "C30", "", "", ""},
    {0, 1, 0, "Z", "", "", ""},  // a record without results
    {1, 5, 12, "S", "", "", ""},
    {2, 5, 2, "S", "", "", ""},  // the same key: the record of 1/12/5 comes first
    {7, 99'999'999, 1, "S\tT", "A  B", "", ""},
    {7, 99'999'999, 1, "S T", "A  B", "", ""},  // a blank where a tab is stored
    {7, 1, 1, "\x01X", "", "", ""},
    {-1, 5, 0, "N", "", "", ""},
    {12, 4567, 3, "c30", "Slab", "M3", "150MM"},
    {99, 1, 0, "A", "", "", ""},
    {12, 4567, 5, "C30", "", "", ""},
    {12, 4569, 3, "C30", "", "", ""},
};

// Writes QUERIES as a table whose columns stand in another order than the output's, so a query
// that read fields by position instead of by header name would give wrong answers. Nothing is
// quoted, so an entry in QUERIES must hold no comma, quote or line break.
std::string query_csv() {
  std::string csv = "selector4,code,selector1,category,subcategory,selector2,selector3\n";
  for (const Query& q : QUERIES) {
    csv += std::string(q.selector4) + "," + std::to_string(q.code) + "," + q.selector1 + "," +
           std::to_string(q.category) + "," + std::to_string(q.subcategory) + "," + q.selector2 +
           "," + q.selector3 + "\n";
  }
  return csv;
}

// Knows nothing of CSV quoting, which is enough for rows whose fields hold no comma. Empty fields
// are kept, a trailing one included: "5,,AB," gives "5", "", "AB" and "". An empty line gives one
// empty field.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    // For the last field comma is npos, and npos - start is still at least as large as what
    // remains, so substr stops at the end of the line.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The fields that query writes after the query's own for this lookup.
std::vector<std::string> expected_answer(int status, const LookupOutputs& out) {
  // The status is a set of bits when positive: 8 for the text, 4 for the code, 2 for value1, 1 for
  // value2. The test for > 0 has to come first, because -1, a deletion marker, has all bits set in
  // two's complement and would otherwise seem to carry all four results.
  const bool found = status > 0;
  // Values are compared as the bits of the float and not as printed text, so the spelling of a
  // number in the output does not matter but a loss of precision does.
  const auto value = [](float v) { return std::to_string(bits_of(v)); };
  return {std::to_string(status), found && (status & 8) ? out.text_field().substr(0, 28) : "",
          found && (status & 4) ? out.code_field().substr(0, 5) : "",
          found && (status & 2) ? value(out.value1) : "",
          found && (status & 1) ? value(out.value2) : ""};
}

// The library's own answers are the reference: each query is looked up through it directly and
// compared with the row that the tool printed. Both rate files come from write_fixture, so one
// loaded library serves for both passes of the loop.
TEST(ToolQuery, EveryRowAgreesWithTheLibrary) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  write_bytes("queries.csv", query_csv());
  LibraryUnderTest library;
  // load takes the tag but no path, so the fixture has to be in place under UNITRATE_FILE_NAME
  // before this call. The result 1 means loaded; without it the comparisons below would have no
  // reference.
  ASSERT_EQ(library.load("SMP", 1, 0, 0), 1);

  // The rate file under another name, in another directory: query loads
  // it all the same.
  write_fixture(dir.file("other.dat"));
  for (const std::string& rate_file : {std::string(UNITRATE_FILE_NAME), dir.file("other.dat")}) {
    SCOPED_TRACE(rate_file);
    const ToolRun run = run_tool({"query", rate_file, "queries.csv", "--tag", "SMP"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The summary: the outcomes, the misses by why.
    EXPECT_EQ(run.err,
              "unitrate: queries.csv: summary: 15 rows: 8 found, 1 deletion marker, 1 without "
              "results, 5 not found (1 category in no record, 1 subcategory in no record, 1 key "
              "without records, 2 selectors matching no record of the key), 0 with errors\n");
    // With -q the summary goes too, and as no row has an error, standard error stays empty.
    EXPECT_EQ(run_tool({"query", rate_file, "queries.csv", "--tag", "SMP", "-q"}).err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    // One line per query after the header. This is an ASSERT because the loop below indexes lines
    // by query number plus one.
    ASSERT_EQ(lines.size(), std::size(QUERIES) + 1);
    EXPECT_EQ(lines[0],
              "category,code,subcategory,selector1,selector2,selector3,selector4,result,out_text,"
              "out_code,out_value1,out_value2");
    for (std::size_t i = 0; i < std::size(QUERIES); ++i) {
      const Query& q = QUERIES[i];
      SCOPED_TRACE(std::to_string(q.category) + "/" + std::to_string(q.code) + " " + q.selector1);
      // New for each query, so that results of an earlier lookup cannot stand in for ones this
      // lookup leaves unset.
      LookupOutputs out;
      const int status = lookup(library, q, out);
      std::vector<std::string> fields = split(lines[i + 1]);
      // Seven fields of the query followed by five of the answer: result, text, code and two
      // values. The iterator ranges and indexes below rely on this count.
      ASSERT_EQ(fields.size(), 12U) << lines[i + 1];
      // The query's fields as given, untrimmed.
      EXPECT_THAT(std::vector<std::string>(fields.begin(), fields.begin() + 7),
                  ElementsAre(std::to_string(q.category), std::to_string(q.code),
                              std::to_string(q.subcategory), q.selector1, q.selector2, q.selector3,
                              q.selector4));
      // Fields 10 and 11 are out_value1 and out_value2. The printed decimal is parsed back to a
      // float and put in the form expected_answer uses; an empty field stays empty, which is how
      // both sides show a value that is not there.
      for (std::size_t v = 10; v < 12; ++v) {
        if (!fields[v].empty()) {
          fields[v] = std::to_string(bits_of(std::strtof(fields[v].c_str(), nullptr)));
        }
      }
      EXPECT_EQ(std::vector<std::string>(fields.begin() + 7, fields.end()),
                expected_answer(status, out));
    }
  }
}

TEST(ToolQuery, JsonLinesInAndOutAndStandardInput) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  const std::string json =
      "{\"category\":12,\"code\":4567,\"subcategory\":3,\"selector1\":\"C30\","
      "\"selector2\":\"Slab\",\"selector3\":\"M3\",\"selector4\":\"150MM\"}\n"
      "\n"
      " \t\r\n"  // blank lines give no row, as blank CSV rows give none
      "{\"subcategory\":3,\"code\":4567,\"category\":12,\"selector1\":\"C40\",\"selector2\":"
      "\"Slab\",\"selector3\":\"M3\",\"selector4\":\"150MM\",\"label1\":\"ignored\"}\n"
      "{\"category\":0,\"code\":1,\"subcategory\":0,\"selector1\":\"Z\",\"selector2\":null}\r\n";
  // Three objects give three rows. Their keys come in different orders, label1 is passed over, a
  // null or absent selector becomes "", and a line may end in CR LF. The first result is 15, that
  // is 8 + 4 + 2 + 1, so all four outputs are filled; for -1 and 0 they are null.
  const ToolRun run = run_tool_on_input(
      {"query", UNITRATE_FILE_NAME, "-", "--from", "json", "--format", "json", "--tag", "SMP"},
      json);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre("{\"category\":12,\"code\":4567,\"subcategory\":3,\"selector1\":\"C30\","
                  "\"selector2\":\"Slab\",\"selector3\":\"M3\",\"selector4\":\"150MM\","
                  "\"result\":15,\"out_text\":\"Concrete                    \","
                  "\"out_code\":\"C3045\",\"out_value1\":118.75,\"out_value2\":96.5}",
                  "{\"category\":12,\"code\":4567,\"subcategory\":3,\"selector1\":\"C40\","
                  "\"selector2\":\"Slab\",\"selector3\":\"M3\",\"selector4\":\"150MM\","
                  "\"result\":-1,\"out_text\":null,\"out_code\":null,\"out_value1\":null,"
                  "\"out_value2\":null}",
                  "{\"category\":0,\"code\":1,\"subcategory\":0,\"selector1\":\"Z\","
                  "\"selector2\":\"\",\"selector3\":\"\",\"selector4\":\"\",\"result\":0,"
                  "\"out_text\":null,\"out_code\":null,\"out_value1\":null,\"out_value2\":null}"));

  // The rate file from standard input, the queries from a file.
  write_bytes("q.csv", "category,code,subcategory,selector1\n12,4568,3,C30\n");
  const ToolRun piped =
      run_tool_on_input({"query", "-", "q.csv", "--tag", "SMP"}, read_bytes(UNITRATE_FILE_NAME));
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  // The result 5 is 4 + 1: the record has a code and a second value, but no text and no first
  // value. The code "AB" comes out with blanks up to the five characters of its field.
  EXPECT_THAT(lines_of(piped.out),
              ElementsAre(StartsWith("category,"), "12,4568,3,C30,,,,5,,AB   ,,0.1"));

  // CSV from standard input, with no name and no format given.
  const ToolRun csv = run_tool_on_input({"query", UNITRATE_FILE_NAME, "--tag", "SMP"},
                                        "category,code,subcategory,selector1\n12,4568,3,C30\n");
  // With the rate file as the one name given, the query table is taken from standard input and
  // read as CSV.
  ASSERT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_THAT(lines_of(csv.out),
              ElementsAre(StartsWith("category,"), "12,4568,3,C30,,,,5,,AB   ,,0.1"));
}

// A byte that is not UTF-8 is written as {"hex":...}, the form that JSON
// tools keep and that the readers take back, as dump writes it.
TEST(ToolQuery, JsonWritesBytesThatAreNotUtf8InHex) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"},
                  {rate_record(12, 3, 4567, {"\xe9"}, "caf\xe9", "", NONE, NONE)});
  // The two formats are independent: the table is CSV here, and --format json applies to the
  // output alone.
  const ToolRun run =
      run_tool_on_input({"query", UNITRATE_FILE_NAME, "-", "--format", "json", "--tag", "SMP"},
                        "category,code,subcategory,selector1\n12,4567,3,\xe9\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The four bytes of "caf\xe9" in hex. The loop adds 24 blanks (20 in hex), since the text is
  // written with its full 28 bytes, and one byte outside UTF-8 turns the whole string into hex,
  // padding and ASCII letters included.
  std::string padded_hex = "636166e9";
  for (int i = 0; i < 24; ++i) padded_hex += "20";
  const std::string row = R"({"category":12,"code":4567,"subcategory":3,"selector1":{"hex":"e9"},)"
                          R"("selector2":"","selector3":"","selector4":"","result":8,)"
                          R"("out_text":{"hex":")" +
                          padded_hex + R"("},"out_code":null,"out_value1":null,"out_value2":null})";
  EXPECT_EQ(run.out, row + "\n");
  const ToolRun again = run_tool_on_input(
      {"query", UNITRATE_FILE_NAME, "-", "--from", "json", "--format", "json", "--tag", "SMP"},
      R"({"category":12,"code":4567,"subcategory":3,"selector1":{"hex":"e9"}})"
      "\n");
  EXPECT_EQ(again.exit_status, 0) << again.err;
  // The hex form read back must stand for the same byte: only then does the lookup hit the record
  // again and print an identical row.
  EXPECT_EQ(again.out, run.out);
}

TEST(ToolQuery, ADumpIsAQueryTable) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  const ToolRun dump = run_tool({"dump", UNITRATE_FILE_NAME});
  ASSERT_EQ(dump.exit_status, 0);
  write_bytes("dump.csv", dump.out);
  const ToolRun run = run_tool({"query", UNITRATE_FILE_NAME, "dump.csv", "--tag", "SMP"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // One row per record; the shadowed one (record 2) and the second triple
  // of the shared key (record 6) answer with the record found first.
  const std::vector<std::string> lines = lines_of(run.out);
  // A header and ten records. The exit status 0 above also shows that the stored tab and the
  // unprintable byte come through the dump as valid query fields.
  ASSERT_EQ(lines.size(), 11U);
  EXPECT_THAT(lines[3], HasSubstr(",C40,Slab,M3,150MM,-1,"));
  // The row asks for 2/2/5 and gets the text of 1/12/5. The result 10 is 8 + 2, a text and a first
  // value.
  EXPECT_THAT(lines[7], HasSubstr(",10,Filed as 1/12/5 "));
}

// A row with errors is reported and keeps its place in the output, marked,
// so that the answers match the table row for row.
TEST(ToolQuery, RowErrorsAreReportedAndMarkedInTheirPlace) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  // The row with the NUL is built with an explicit length of 14, line break included; a plain
  // literal would end at the NUL and lose the X and the line break.
  write_bytes("bad.csv",
              "category,code,subcategory,selector1\n"
              "12,4568,3,C30\n"
              "x,4568,3,C30\n"
              ",1, 99999999999,A\n"
              "12,4568\n"
              "12,4568,3,\"C30\"x\n"
              "12,4568,3,C\"30\n" +
                  std::string("12,4568,3,C\0X\n", 14) + "\"12\",4568,3,C30\n");
  const ToolRun run = run_tool({"query", UNITRATE_FILE_NAME, "bad.csv", "--tag", "SMP"});
  // Row errors give 1, and the good rows are still answered. Queries that are merely not found
  // leave the status at 0, as EveryRowAgreesWithTheLibrary shows, and 2 is for what stops the
  // whole run.
  EXPECT_EQ(run.exit_status, 1);
  // An error row shows the fields that could be read: a short row keeps its two, while a row with
  // broken quoting has none and comes out blank. The last row shows that a quoted number is
  // accepted and that reading goes on after the errors.
  EXPECT_THAT(lines_of(run.out),
              ElementsAre(StartsWith("category,"), "12,4568,3,C30,,,,5,,AB   ,,0.1",
                          "x,4568,3,C30,,,,error,,,,", ",1, 99999999999,A,,,,error,,,,",
                          "12,4568,,,,,,error,,,,", ",,,,,,,error,,,,", ",,,,,,,error,,,,",
                          "12,4568,3,C" + std::string(1, '\0') + "X,,,,error,,,,",
                          "12,4568,3,C30,,,,5,,AB   ,,0.1"));
  EXPECT_THAT(
      lines_of(run.err),
      ElementsAre("unitrate: bad.csv:3:1: category: \"x\" is not an integer",
                  "unitrate: bad.csv:4:1: category: missing",
                  "unitrate: bad.csv:4:4: subcategory: \"99999999999\" does not fit an int32",
                  "unitrate: bad.csv:5:4: row has 2 fields, the header names 4",
                  "unitrate: bad.csv:6:16: text after a closing quote",
                  "unitrate: bad.csv:7:12: quote inside an unquoted field",
                  "unitrate: bad.csv:8:11: selector1: holds a NUL byte, which would end it",
                  "unitrate: bad.csv: summary: 8 rows: 2 found, 0 deletion markers, 0 without "
                  "results, 0 not found, 6 with errors"));

  write_bytes("bad.jsonl",
              "{\"category\":12,\"code\":\"4568\",\"subcategory\":3,\"selector1\":\"C30\"}\n"
              "{\"category\":\"x\",\"code\":4568,\"subcategory\":3}\n"
              "{\"category\":12,\"code\":4568}\n"
              "{\"category\":12,\"code\":4568,\"subcategory\":3,\"selector9\":\"\"}\n"
              "[1]\n"
              "{\"category\":12,\"code\":4568,\"subcategory\":3,\"selector1\":7}\n");
  // The table is recognised as JSON without --from. Its first object gives the code as the string
  // "4568", which is accepted as an integer.
  const ToolRun json =
      run_tool({"query", UNITRATE_FILE_NAME, "bad.jsonl", "--tag", "SMP", "--format", "json"});
  EXPECT_EQ(json.exit_status, 1);
  // In JSON an error row is an object with the input's line and the message, in the place of the
  // answer. There is no header row in this format, so the first output line is already the first
  // answer.
  EXPECT_THAT(
      lines_of(json.out),
      ElementsAre(StartsWith("{\"category\":12,\"code\":4568,"),
                  "{\"line\":2,\"error\":\"category: \\\"x\\\" is not an integer\"}",
                  "{\"line\":3,\"error\":\"subcategory: missing\"}",
                  "{\"line\":4,\"error\":\"unknown key \\\"selector9\\\"\"}",
                  "{\"line\":5,\"error\":\"bad.jsonl:5:1: expected '{' to start an object\"}",
                  "{\"line\":6,\"error\":\"selector1: expected a string or null\"}"));
  // A wrong value is located at the value itself: in {"category":"x" it starts at column 13. An
  // absent key has no place of its own and is reported at column 1.
  EXPECT_THAT(lines_of(json.err),
              ElementsAre("unitrate: bad.jsonl:2:13: category: \"x\" is not an integer",
                          "unitrate: bad.jsonl:3:1: subcategory: missing",
                          "unitrate: bad.jsonl:4:44: unknown key \"selector9\"",
                          "unitrate: bad.jsonl:5:1: expected '{' to start an object",
                          "unitrate: bad.jsonl:6:56: selector1: expected a string or null",
                          StartsWith("unitrate: bad.jsonl: summary: 6 rows: 1 found")));
}

// Columns a query does not know (an id, a note) are passed through to the
// output after its own; a rate table's columns are still passed over.
TEST(ToolQuery, UnknownColumnsArePassedThrough) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  write_bytes("q.csv",
              "id,category,code,subcategory,selector1,label1,note\n"
              "a7,12,4568,3,C30,ignored,\"x,y\"\n"
              "a8,x,4568,3,C30,,\n");
  const ToolRun csv = run_tool({"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP", "-q"});
  EXPECT_EQ(csv.exit_status, 1);
  // The passed columns id and note follow the answer in their input order, and "x,y" is quoted
  // again because of its comma. The row with the error keeps them too, so a caller can still match
  // it by its id.
  EXPECT_THAT(
      lines_of(csv.out),
      ElementsAre("category,code,subcategory,selector1,selector2,selector3,selector4,"
                  "result,out_text,out_code,out_value1,out_value2,id,note",
                  "12,4568,3,C30,,,,5,,AB   ,,0.1,a7,\"x,y\"", "x,4568,3,C30,,,,error,,,,,a8,"));
  const ToolRun json =
      run_tool({"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP", "-q", "--format", "json"});
  EXPECT_THAT(
      lines_of(json.out),
      ElementsAre(::testing::EndsWith(",\"out_value2\":0.1,\"id\":\"a7\",\"note\":\"x,y\"}"),
                  ::testing::EndsWith("is not an integer\",\"id\":\"a8\",\"note\":\"\"}")));
  write_bytes("q.jsonl",
              "{\"id\":7,\"category\":12,\"code\":4568,\"subcategory\":3,\"selector1\":\"C30\","
              "\"tag\":null,\"label1\":\"ignored\"}\n");
  const ToolRun from_json =
      run_tool({"query", UNITRATE_FILE_NAME, "q.jsonl", "--tag", "SMP", "-q", "--format", "json"});
  // From JSON, passed values keep their type: 7 stays a number and null stays null, where the CSV
  // table above gave strings.
  EXPECT_THAT(lines_of(from_json.out),
              ElementsAre(::testing::EndsWith(",\"out_value2\":0.1,\"id\":7,\"tag\":null}")));
}

// Lookups on the command line: --key, one row each as a table's, and no
// table read (so the rate file may come from standard input).
TEST(ToolQuery, KeysOnTheCommandLine) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  // A key lists category, code, subcategory and then up to four selectors, as the output does. In
  // messages the number of the --key takes the place of the line: the second key, 12,x,3, fails at
  // 2:4.
  const ToolRun run = run_tool_on_input({"query", "-", "--tag", "SMP", "--key", "12,4568,3,C30",
                                         "--key", "12,x,3", "--key", "12,4567,3,C30,Slab,M3,150MM"},
                                        read_bytes(UNITRATE_FILE_NAME));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(StartsWith("category,"), "12,4568,3,C30,,,,5,,AB   ,,0.1", "12,x,3,,,,,error,,,,",
                  StartsWith("12,4567,3,C30,Slab,M3,150MM,15,Concrete")));
  EXPECT_THAT(lines_of(run.err),
              ElementsAre("unitrate: --key:2:4: code: \"x\" is not an integer",
                          StartsWith("unitrate: --key: summary: 3 rows: 2 found")));
  write_bytes("q.csv", "category,code,subcategory\n");
  const ToolRun both =
      run_tool({"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP", "--key", "12,4568,3"});
  EXPECT_EQ(both.exit_status, 2);
  EXPECT_EQ(both.err, "unitrate: --key and a query table: give the lookups one way or the other\n");
}

TEST(ToolQuery, WhatStopsItExitsWithTwo) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  write_bytes("q.csv", "category,code,subcategory\n12,4568,3\n");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "XYZ"},
       "unitrate: UCE.DAT: load_unit_rate_data(\"XYZ\", 1, 0, 0) = -1: the file's tag is \"SMP\", "
       "not the expected tag"},
      {{"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP", "--metric", "0"},
       "unitrate: UCE.DAT: load_unit_rate_data(\"SMP\", 0, 0, 0) = -2: the file's unit system "
       "is \"MET\" (metric 0 takes any other)"},
      {{"query", "-", "-", "--tag", "SMP"},
       "unitrate: the rate file and the query table cannot both be standard input (-)"},
      {{"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP", "--mode", "2"},
       "unitrate: UCE.DAT: load_unit_rate_data(\"SMP\", 1, 2, 0) = 1: "},
      {{"query", "missing.dat", "q.csv", "--tag", "SMP"},
       "unitrate: missing.dat: cannot open: No such file or directory"},
      {{"query", UNITRATE_FILE_NAME, "missing.csv", "--tag", "SMP"},
       "unitrate: missing.csv: cannot open: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const ToolRun run = run_tool(c.arguments);
    // The case with mode 2 is the one here that must succeed. The ending of its error text serves
    // only to pick it out, and that text is not compared with the output. For the others no output
    // at all is allowed, not even a header, and exactly one message.
    if (c.error.ends_with("= 1: ")) {
      EXPECT_EQ(run.exit_status, 0) << run.err;  // mode 2 with other categories passes
      continue;
    }
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(lines_of(run.err), ElementsAre(c.error));
  }

  // Every error of the header row, in one pass.
  const struct {
    std::string table;
    std::vector<std::string> errors;
  } headers[] = {
      {"", {"unitrate: h.csv:1:1: no header row naming the columns"}},
      {"category,code\n", {"unitrate: h.csv:1:1: no column subcategory"}},
      {"category,code,subcategory,selector\n",
       {"unitrate: h.csv:1:27: unknown column \"selector\" (a query has category, code, "
        "subcategory, selector1..selector4)"}},
      {"Category,code,CODE,Selector5\n",
       {"unitrate: h.csv:1:15: repeated column \"CODE\"",
        "unitrate: h.csv:1:20: unknown column \"Selector5\" (a query has category, code, "
        "subcategory, selector1..selector4)",
        "unitrate: h.csv:1:1: no column subcategory"}},
  };
  // Column names are matched without regard to case, so CODE repeats code. Errors come in column
  // order, with absent columns last and placed at 1:1. In contrast to id or note, "selector" and
  // "Selector5" are refused and not passed through, so a mistyped selector cannot silently drop
  // out of the lookup.
  for (const auto& h : headers) {
    SCOPED_TRACE(h.table);
    write_bytes("h.csv", h.table);
    const ToolRun run = run_tool({"query", UNITRATE_FILE_NAME, "h.csv", "--tag", "SMP"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines_of(run.err), h.errors);
  }
}

TEST(ToolQuery, ExplainAddsAColumnForWhatIsNotAPlainHit) {
  CurrentScratchDir dir;
  write_fixture(UNITRATE_FILE_NAME);
  write_bytes("queries.csv", query_csv());
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const ToolRun run = run_tool({"query", UNITRATE_FILE_NAME, "queries.csv", "--tag", "SMP",
                                  "--explain", "--format", format});
    ASSERT_EQ(run.exit_status, 0) << run.err;  // the explanations agree with the library
    const std::vector<std::string> lines = lines_of(run.out);
    // CSV has a header line and JSON has none, so query i is on line first + i. The format is
    // compared as a std::string because == on two char pointers would compare addresses.
    const std::size_t first = format == std::string("csv") ? 1 : 0;
    ASSERT_EQ(lines.size(), std::size(QUERIES) + first);
    if (first == 1) {
      EXPECT_THAT(lines[0], ::testing::EndsWith(",out_value2,explanation"));
    }
    // A plain hit has an empty last field in CSV and null in JSON. The first query has a second
    // value, 96.5, so a trailing comma in its row can only come from an empty explanation.
    const std::string plain = first == 1 ? "," : "\"explanation\":null}";
    EXPECT_THAT(lines[first + 0], ::testing::EndsWith(plain));
    EXPECT_THAT(lines[first + 2], HasSubstr("is a deletion marker"));
    EXPECT_THAT(lines[first + 4], HasSubstr("holds no result"));
    // The query asks for 2/2/5 but shares its key with 1/12/5. It counts as found, yet it gets an
    // explanation because the answer comes from a record filed under other numbers.
    EXPECT_THAT(lines[first + 6],
                HasSubstr("filed as category 1, subcategory 12, code 5, is found"));
    // (quoted as CSV or JSON quote it; the explainer's tests have the exact text)
    EXPECT_THAT(lines[first + 8], HasSubstr("record 7 (1 selector differs): selector1 stored"));
    EXPECT_THAT(lines[first + 12], HasSubstr("category 99 is in no record"));
  }
}

}  // namespace
}  // namespace unitrate::testing
