// unitrate dump: the records as the library reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

// The Windows cross build has no RE2, and so no --grep, which then fails
// by name; the native build always has it.
#if defined(UNITRATE_TOOL_HAS_RE2) && !UNITRATE_TOOL_HAS_RE2
constexpr bool HAS_GREP = false;
#else
constexpr bool HAS_GREP = true;
#endif

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ToolDump, CsvShowsTrimmedTextsAbsentValuesAndStatus) {
  CurrentScratchDir dir;
  RateFileRecord quoted =
      rate_record(12, 3, 4567, {"C30", "a, \"b\"", "M3", ""}, "  Slab  ", "", 118.75F, -999.0F);
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"},
                  {quoted, rate_record(1, 0, 2, {"X"}, "DELETE", "", -999.0F, 5.0F)});
  const ToolRun run = run_tool({"dump", "UCE.DAT"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(lines_of(run.out),
              ElementsAre("# dataset_tag \"SMP\", unit_system \"MET\"",
                          "category,code,subcategory,label1,label2,selector1,selector2,selector3,"
                          "selector4,result_text,result_code,value1,value2,status",
                          "12,4567,3,label one,label two,C30,\"a, \"\"b\"\"\",M3,,Slab,,118.75,,10",
                          "1,2,0,label one,label two,X,,,,DELETE,,,5,-1"));
}

// A text with bytes that are not UTF-8 becomes {"hex":...}, all its bytes
// in hex; well-formed UTF-8 stays a string as it is, with JSON's own
// escapes for quotes, backslashes and control characters.
TEST(ToolDump, JsonEscapesBytesThatAreNotUtf8) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"\xE9", ""},
                  {rate_record(0, 0, 1, {"A", "caf\xC3\xA9 \xFF\xC3", "\"\\", "\x01\n"}, "", "",
                               float_from_bits(0x7fc00000), float_from_bits(0xff800000))});
  const ToolRun run = run_tool({"dump", "UCE.DAT", "--format", "json"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          "{\"dataset_tag\":{\"hex\":\"e9\"},\"unit_system\":\"\"}",
          "{\"category\":0,\"code\":1,\"subcategory\":0,\"label1\":\"label one\",\"label2\":"
          "\"label two\",\"selector1\":\"A\",\"selector2\":{\"hex\":\"636166c3a920ffc3\"},"
          "\"selector3\":\"\\\"\\\\\",\"selector4\":\"\\u0001\\n\",\"result_text\":\"\","
          "\"result_code\":\"\",\"value1\":\"nan\",\"value2\":\"-inf\",\"status\":3}"));
}

TEST(ToolDump, ReadsUtf8EscapesBackAsTheSameBytes) {
  CurrentScratchDir dir;
  // A surrogate pair, a two-byte character given as an escape, and
  // escaped single bytes; every text is checked through a second dump.
  write_bytes("t.jsonl",
              "{\"category\":0,\"code\":1,\"subcategory\":0,\"selector2\":"
              "\"\\ud83d\\ude00\\u00e9\\udcff\\/\"}\n");
  ASSERT_EQ(run_tool({"build", "t.jsonl", "-o", "UCE.DAT", "--tag", "A"}).exit_status, 0);
  const ToolRun run = run_tool({"dump", "UCE.DAT"});
  EXPECT_THAT(run.out, HasSubstr(",\xF0\x9F\x98\x80\xC3\xA9\xFF/,"));
}

TEST(ToolDump, ReportsAFragmentAndAFileWithoutHeader) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"A", "MET"}, {rate_record(0, 0, 1, {}, "T", "", 1.0F, 2.0F)},
                  std::string(10, 'x'));
  // Every whole record is written, then the fragment is an error, as it
  // is for check.
  ToolRun run = run_tool({"dump", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(lines_of(run.out).size(), 3U);
  EXPECT_EQ(run.err,
            "unitrate: UCE.DAT: byte 161: 10 bytes after the last whole record are not a record "
            "(the file is cut or not whole records); a load ignores them\n");

  write_bytes("UCE.DAT", "ABC");
  run = run_tool({"dump", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "unitrate: UCE.DAT: the file ends before its 8-byte header: a load returns 0\n");
}

// Searching: each option is "any of" its values, all options must hold;
// each --where must hold too.
TEST(ToolDump, FiltersSelectRecordsByFieldsAndPattern) {
  CurrentScratchDir dir;
  write_rate_file(
      UNITRATE_FILE_NAME, {"SMP", "MET"},
      {
          rate_record(12, 3, 4567, {"C30", "Slab", "M3", "150MM"}, "Concrete", "C3045", 1.0F, 2.0F),
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "DELETE", "", -999.0F, -999.0F),
          rate_record(12, 1, 99, {"S35", "Steel beam", "T", ""}, "Structural steel", "S355",
                      1450.0F, -999.0F),
          rate_record(7, 1, 99, {"S\tT", "steel", "", ""}, "Rebar", "", 0.5F, -999.0F),
          rate_record(0, 0, 1, {"Z", "caf\xc3\xa9", "", ""}, "", "", -999.0F, -999.0F),
      });
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> codes;  // category/code/selector1 of the records written
  } cases[] = {
      {{}, {"12/4567/C30", "12/4567/C40", "12/99/S35", "7/99/S\tT", "0/1/Z"}},
      {{"--category", "12"}, {"12/4567/C30", "12/4567/C40", "12/99/S35"}},
      {{"--category", "7", "--category", "0"}, {"7/99/S\tT", "0/1/Z"}},
      {{"--code", "99", "--subcategory", "1"}, {"12/99/S35", "7/99/S\tT"}},
      {{"--selector1", " C40\t"}, {"12/4567/C40"}},  // trimmed as the library trims
      {{"--selector1", "S T"}, {}},                  // a tab is not a blank
      {{"--selector1", "S\tT"}, {"7/99/S\tT"}},
      {{"--selector4", ""}, {"12/99/S35", "7/99/S\tT", "0/1/Z"}},
      {{"--status", "-1", "--status", "0"}, {"12/4567/C40", "0/1/Z"}},
      {{"--category", "12", "--grep", "steel"}, {"12/99/S35"}},
      {{"--grep", "(?i)steel"}, {"12/99/S35", "7/99/S\tT"}},
      {{"--grep", "^S355$"}, {"12/99/S35"}},
      {{"--grep", "caf."}, {"0/1/Z"}},  // a character, not a byte
      {{"--grep", "nothing"}, {}},
      {{"--where", "value1 > 1"}, {"12/99/S35"}},
      {{"--where", "value1<=1"}, {"12/4567/C30", "7/99/S\tT"}},  // absent values meet nothing
      {{"--where", "value2 != 5"}, {"12/4567/C30"}},
      {{"--where", "code >= 99", "--where", " code < 4567 "}, {"12/99/S35", "7/99/S\tT"}},
      {{"--where", "status = -1"}, {"12/4567/C40"}},
      {{"--category", "12", "--where", "value1 >= 1"}, {"12/4567/C30", "12/99/S35"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    if (!HAS_GREP && std::find(c.options.begin(), c.options.end(), "--grep") != c.options.end()) {
      continue;
    }
    std::vector<std::string> arguments{"dump", UNITRATE_FILE_NAME};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> written;
    const std::vector<std::string> lines = lines_of(run.out);
    for (std::size_t i = 2; i < lines.size(); ++i) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (int f = 0; f < 6; ++f) {
        const std::size_t comma = lines[i].find(',', start);
        fields.push_back(lines[i].substr(start, comma - start));
        start = comma + 1;
      }
      written.push_back(fields[0] + "/" + fields[1] + "/" + fields[5]);
    }
    EXPECT_EQ(written, c.codes);
  }

  const ToolRun bad_pattern = run_tool({"dump", UNITRATE_FILE_NAME, "--grep", "a("});
  EXPECT_EQ(bad_pattern.exit_status, 2);
  EXPECT_THAT(bad_pattern.err,
              ::testing::StartsWith(HAS_GREP ? "unitrate: --grep \"a(\": missing )"
                                             : "unitrate: --grep: this build of unitrate has no "
                                               "regular expressions"));
  EXPECT_EQ(bad_pattern.out, "");
  EXPECT_EQ(run_tool({"dump", UNITRATE_FILE_NAME, "--category", "x"}).exit_status, 2);
}

// Numbers as a person writes them: plain digits, an exponent only for
// very large or small magnitudes; both read back to the same bits.
// A condition that cannot be read is refused with what is accepted.
TEST(ToolDump, WhereRefusesWhatIsNoCondition) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"}, {rate_record(1, 2, 3, {"A"}, "T", "", 1, 2)});
  const std::string accepted =
      "; a condition is FIELD OP NUMBER, with FIELD one of category, code, subcategory, status, "
      "value1, value2 and OP one of <, <=, >, >=, =, != (value1 > 1000)\n";
  const struct {
    const char* condition;
    const char* why;
  } cases[] = {
      {"price > 3", "no field \"price\""},
      {"value1 ~ 3", "no comparison after value1"},
      {"value1 >", "\"\" is not a number"},
      {"code < 12abc", "\"12abc\" is not a number"},
      {"", "no field \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    const ToolRun run = run_tool({"dump", UNITRATE_FILE_NAME, "--where", c.condition});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "unitrate: --where \"" + std::string(c.condition) + "\": " + c.why + accepted);
  }
}

// --no-comment leaves out the line with the tag and unit system, in both
// formats; build takes the plain table back with --tag and --units.
TEST(ToolDump, NoCommentWritesAPlainTable) {
  CurrentScratchDir dir;
  const std::vector<RateFileRecord> records = {rate_record(1, 2, 3, {"A"}, "T", "", 1, 2),
                                               rate_record(4, 5, 6, {"B"}, "U", "", 3, -999.0F)};
  write_rate_file(UNITRATE_FILE_NAME, {"TG", "IMP"}, records);
  const ToolRun csv = run_tool({"dump", UNITRATE_FILE_NAME, "--no-comment"});
  ASSERT_EQ(csv.exit_status, 0) << csv.err;
  const std::vector<std::string> lines = lines_of(csv.out);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_THAT(lines[0], StartsWith("category,code,subcategory,label1,"));
  EXPECT_EQ(lines_of(run_tool({"dump", UNITRATE_FILE_NAME}).out).at(1), lines[0]);
  const ToolRun json = run_tool({"dump", UNITRATE_FILE_NAME, "--no-comment", "--format", "json"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  ASSERT_EQ(lines_of(json.out).size(), 2U);
  EXPECT_THAT(json.out, StartsWith("{\"category\":1,\"code\":3,"));

  write_bytes("plain.csv", csv.out);
  write_bytes("plain.jsonl", json.out);
  const std::string original = read_bytes(UNITRATE_FILE_NAME);
  for (const char* table : {"plain.csv", "plain.jsonl"}) {
    SCOPED_TRACE(table);
    const ToolRun build =
        run_tool({"build", table, "-o", "again.dat", "--tag", "TG", "--units", "IMP"});
    ASSERT_EQ(build.exit_status, 0) << build.err;
    EXPECT_EQ(read_bytes("again.dat"), original);
  }
}

TEST(ToolDump, WritesNumbersInPlainDecimal) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"A", "MET"},
                  {rate_record(0, 0, 1, {}, "T", "", 100000.0F, 0.0001F),
                   rate_record(0, 0, 2, {}, "T", "", 1200000.0F, -0.0F),
                   rate_record(0, 0, 3, {}, "T", "", 1e-30F, 3e30F)});
  const ToolRun run = run_tool({"dump", "UCE.DAT"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_THAT(lines[2], ::testing::EndsWith(",100000,0.0001,11"));
  EXPECT_THAT(lines[3], ::testing::EndsWith(",1200000,-0,11"));
  EXPECT_THAT(lines[4], ::testing::EndsWith(",1e-30,3e+30,11"));
  write_bytes("dumped.csv", run.out);
  ASSERT_EQ(run_tool({"build", "dumped.csv", "-o", "again.dat", "--tag", "A"}).exit_status, 0);
  EXPECT_EQ(read_bytes("again.dat"), read_bytes("UCE.DAT"));
}

#if !defined(_WIN32)  // a shell pipeline with jq, which the Windows test run has not
// What dump writes in JSON survives a standard JSON tool byte for byte:
// jq rewrites every line, and build takes its output back to the same
// file. The old \udcNN form, which jq turns into U+FFFD, still builds.
TEST(ToolDump, JsonSurvivesJqByteForByte) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"T", "MET"},
                  {rate_record(0, 0, 1, {"A\x80", "caf\xC3\xA9 \xFF\xC3", "\xED\xA0\x80", ""},
                               "\xC0\xAF", "", 100000.0F, 0.0001F),
                   rate_record(0, 0, 2, {"B"}, "plain", "", 1.5F, -0.0F)});
  const ToolRun run = run_tool_on_input({"dump", "-", "--format", "json"}, read_bytes("UCE.DAT"));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  write_bytes("dumped.jsonl", run.out);
  RunningProgram pipeline({"sh", "-c",
                           "jq -c . dumped.jsonl | '" + std::string(UNITRATE_TOOL_PATH) +
                               "' build - --from json -o again.dat --tag T"});
  const ToolRun built = pipeline.wait();
  ASSERT_EQ(built.exit_status, 0) << built.err;
  EXPECT_EQ(read_bytes("again.dat"), read_bytes("UCE.DAT"));

  write_bytes("old.jsonl",
              "{\"category\":0,\"code\":1,\"subcategory\":0,\"selector1\":\"A\\udc80\"}\n");
  ASSERT_EQ(run_tool({"build", "old.jsonl", "-o", "old.dat", "--tag", "T"}).exit_status, 0);
  EXPECT_THAT(run_tool({"dump", "old.dat", "--format", "json"}).out,
              HasSubstr("\"selector1\":{\"hex\":\"4180\"}"));
}
#endif

}  // namespace
}  // namespace unitrate::testing
