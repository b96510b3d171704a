// unitrate dump: the records as the library reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ToolDump, CsvShowsTrimmedTextsAbsentValuesAndStatus) {
  CurrentScratchDir dir;
  RateFileRecord quoted =
      rate_record(12, 3, 4567, {"C30", "a, \"b\"", "M3", ""}, "  Slab  ", "", 118.75F, -999.0F);
  write_rate_file(RATE_FILE_NAME, {"SMP", "MET"},
                  {quoted, rate_record(1, 0, 2, {"X"}, "DELETE", "", -999.0F, 5.0F)});
  const ToolRun run = run_tool({"dump", "UCE.DAT"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(lines_of(run.out),
              ElementsAre("# dataset_tag \"SMP\", unit_system \"MET\"",
                          "category,subcategory,code,label1,label2,selector1,selector2,selector3,"
                          "selector4,result_text,result_code,value1,value2,status",
                          "12,3,4567,label one,label two,C30,\"a, \"\"b\"\"\",M3,,Slab,,118.75,,10",
                          "1,0,2,label one,label two,X,,,,DELETE,,,5,-1"));
}

// Bytes that are not UTF-8 become \udcNN; well-formed UTF-8 stays as it
// is; JSON's own escapes for quotes, backslashes and control characters.
TEST(ToolDump, JsonEscapesBytesThatAreNotUtf8) {
  CurrentScratchDir dir;
  write_rate_file(RATE_FILE_NAME, {"\xE9", ""},
                  {rate_record(0, 0, 1, {"A", "caf\xC3\xA9 \xFF\xC3", "\"\\", "\x01\n"}, "", "",
                               float_from_bits(0x7fc00000), float_from_bits(0xff800000))});
  const ToolRun run = run_tool({"dump", "UCE.DAT", "--format", "json"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          "{\"dataset_tag\":\"\\udce9\",\"unit_system\":\"\"}",
          "{\"category\":0,\"subcategory\":0,\"code\":1,\"label1\":\"label one\",\"label2\":"
          "\"label two\",\"selector1\":\"A\",\"selector2\":\"caf\xC3\xA9 \\udcff\\udcc3\","
          "\"selector3\":\"\\\"\\\\\",\"selector4\":\"\\u0001\\n\",\"result_text\":\"\","
          "\"result_code\":\"\",\"value1\":\"nan\",\"value2\":\"-inf\",\"status\":3}"));
}

TEST(ToolDump, ReadsUtf8EscapesBackAsTheSameBytes) {
  CurrentScratchDir dir;
  // A surrogate pair, a two-byte character given as an escape, and
  // escaped single bytes; every text is checked through a second dump.
  write_bytes("t.jsonl",
              "{\"category\":0,\"subcategory\":0,\"code\":1,\"selector2\":"
              "\"\\ud83d\\ude00\\u00e9\\udcff\\/\"}\n");
  ASSERT_EQ(run_tool({"build", "t.jsonl", "-o", "UCE.DAT", "--tag", "A"}).exit_status, 0);
  const ToolRun run = run_tool({"dump", "UCE.DAT"});
  EXPECT_THAT(run.out, HasSubstr(",\xF0\x9F\x98\x80\xC3\xA9\xFF/,"));
}

TEST(ToolDump, ReportsAFragmentAndAFileWithoutHeader) {
  CurrentScratchDir dir;
  write_rate_file(RATE_FILE_NAME, {"A", "MET"}, {rate_record(0, 0, 1, {}, "T", "", 1.0F, 2.0F)},
                  std::string(10, 'x'));
  ToolRun run = run_tool({"dump", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(lines_of(run.out).size(), 3U);
  EXPECT_EQ(run.err,
            "unitrate: UCE.DAT: warning: 10 bytes at byte 161 after the last whole record are not "
            "a record; a load ignores them\n");

  write_bytes("UCE.DAT", "ABC");
  run = run_tool({"dump", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "unitrate: UCE.DAT: the file ends before its 8-byte header (a load returns 0)\n");
}

}  // namespace
}  // namespace unitrate::testing
