// unitrate stats: what a rate file holds, counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

using ::testing::Contains;
using ::testing::StartsWith;

// Three keys holding 1, 2 and 4 records (two triples share the last one),
// a deletion marker, a record without results, a result text that fills
// its field without a NUL and one of the longest length with it, and 5
// bytes after the last record.
void write_stats_fixture() {
  // The triples (1, 12, 5) and (2, 2, 5) are counted as one key, so its 4 records are the one with
  // category 1 and the three with category 2. The tests below spell out totals taken from these
  // rows, so a change to a row changes several expected numbers at once.
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"},
                  {
                      rate_record(12, 3, 4567, {"C30"}, "Concrete", "C3045", 1.0F, 2.0F),
                      rate_record(12, 3, 4567, {"C40"}, "DELETE", "", NONE, NONE),
                      rate_record(0, 0, 1, {"Z"}, "", "", NONE, NONE),
                      rate_record(1, 12, 5, {"A"}, std::string(29, 'W'), "", 1.0F, NONE),
                      rate_record(2, 2, 5, {"B"}, std::string(28, 'V'), "", 1.0F, NONE),
                      rate_record(2, 2, 5, {"C"}, "x", "", 1.0F, NONE),
                      rate_record(2, 2, 5, {"D"}, "x", "", 1.0F, NONE),
                  },
                  "12345");
}

TEST(ToolStats, CountsRecordsKeysValuesAndTextFill) {
  CurrentScratchDir dir;
  write_stats_fixture();
  const ToolRun json = run_tool({"stats", UNITRATE_FILE_NAME, "--format", "json"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  // The size is an 8-byte header, 7 records of 153 bytes and the 5 trailing bytes: 8 + 1071 + 5 =
  // 1084. A text is full when it is one byte shorter than its field, leaving room for the NUL:
  // "C30" and "C40" fill the 4 bytes of selector1 that way. The 29 W's are counted under
  // without_nul and not under full, so result_text has 1 of each. Status 10 covers the four
  // records with a first value only, 15 the one with both values.
  EXPECT_EQ(json.out,
            "{\"file\":\"UCE.DAT\",\"bytes\":1084,\"fragment_bytes\":5,\"dataset_tag\":\"SMP\","
            "\"unit_system\":\"MET\",\"records\":7,\"keys\":3,\"records_per_key\":{\"max\":4,"
            "\"keys_with\":{\"1\":1,\"2\":1,\"3\":0,\"4\":1,\"5-9\":0,\"10-99\":0,\"100+\":0}},"
            "\"categories\":{\"0\":1,\"1\":1,\"2\":3,\"12\":2},"
            "\"subcategories\":{\"0\":1,\"2\":3,\"3\":2,\"12\":1},"
            "\"statuses\":{\"-1\":1,\"0\":1,\"10\":4,\"15\":1},"
            "\"texts\":{\"label1\":{\"width\":25,\"filled\":7,\"full\":0,\"without_nul\":0},"
            "\"label2\":{\"width\":25,\"filled\":7,\"full\":0,\"without_nul\":0},"
            "\"selector1\":{\"width\":4,\"filled\":7,\"full\":2,\"without_nul\":0},"
            "\"selector2\":{\"width\":29,\"filled\":0,\"full\":0,\"without_nul\":0},"
            "\"selector3\":{\"width\":6,\"filled\":0,\"full\":0,\"without_nul\":0},"
            "\"selector4\":{\"width\":9,\"filled\":0,\"full\":0,\"without_nul\":0},"
            "\"result_text\":{\"width\":29,\"filled\":6,\"full\":1,\"without_nul\":1},"
            "\"result_code\":{\"width\":6,\"filled\":1,\"full\":1,\"without_nul\":0}}}\n");

  const ToolRun text = run_tool({"stats", UNITRATE_FILE_NAME});
  ASSERT_EQ(text.exit_status, 0) << text.err;
  const std::vector<std::string> lines = lines_of(text.out);
  // The 5 bytes after the records are reported and the exit status is still 0.
  EXPECT_THAT(lines, Contains("UCE.DAT: file: 1084 bytes: header, 7 records of 153 bytes, 5 bytes "
                              "after them"));
  EXPECT_THAT(lines, Contains("UCE.DAT: records: 7 in 3 keys, at most 4 under one key"));
  // Text output leaves out the empty groups that JSON prints as zero, here 3 records and
  // everything from 5 up.
  EXPECT_THAT(lines, Contains("UCE.DAT: keys by records: 1 with 1, 1 with 2, 1 with 4"));
  EXPECT_THAT(lines, Contains("UCE.DAT: statuses (records): -1: 1, 0: 1, 10: 4, 15: 1"));
  EXPECT_THAT(lines, Contains("UCE.DAT: text result_text: 6 not empty, 1 of the longest length "
                              "(28), 1 filling the field without a NUL"));
}

// Standard input is named <stdin>, as every command names it.
TEST(ToolStats, StandardInputIsNamedAsElsewhere) {
  CurrentScratchDir dir;
  write_stats_fixture();
  const ToolRun run = run_tool_on_input({"stats", "-"}, read_bytes(UNITRATE_FILE_NAME));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(lines_of(run.out),
              Contains("<stdin>: records: 7 in 3 keys, at most 4 under one key"));
  // Three bytes are too few for the header. The error goes to standard error as plain text even
  // when JSON was asked for, and it too must say <stdin>.
  const ToolRun json = run_tool_on_input({"stats", "-", "--format", "json"}, "SMP");
  EXPECT_EQ(json.exit_status, 2);
  EXPECT_THAT(json.err, StartsWith("unitrate: <stdin>: the file ends before its 8-byte header"));
}

// A file too short for its header ends with status 2, unlike a fragment after whole records, which
// is only counted.
TEST(ToolStats, AFileWithoutItsHeaderIsAnError) {
  CurrentScratchDir dir;
  write_bytes("short.dat", "SMP");
  const ToolRun run = run_tool({"stats", "short.dat"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.err, StartsWith("unitrate: short.dat: the file ends before its 8-byte header"));
  // A file that cannot be found gives the same status as one that is too short.
  EXPECT_EQ(run_tool({"stats", "missing.dat"}).exit_status, 2);
}

}  // namespace
}  // namespace unitrate::testing
