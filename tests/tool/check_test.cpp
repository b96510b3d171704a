// unitrate check: each problem it claims to find, and its exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// One file gathers the problems, and the expected lines say where each lies. The offsets follow
// from the layout: an 8-byte header, then 153 bytes a record, so record n begins at 8 + 153 * n.
// Record 1 is at byte 161, record 7 at 1079, and the eight records end at 1232, where the 4 bytes
// of "tail" begin. A change to the record layout moves the offsets expected throughout these
// tests.
TEST(ToolCheck, FindsEveryProblemClassWithRecordAndOffset) {
  CurrentScratchDir dir;
  // The order of the records matters, because a finding names its record by position and a later
  // record is judged against the earlier ones. Record 3 collides with record 2, and record 5 is
  // hidden by record 0. The number after each record is the one the output uses.
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {
                      rate_record(0, 0, 1, {"A"}, "fine", "", 1.0F, NONE),                      // 0
                      rate_record(0, 0, 2, {"A"}, std::string(29, 'L'), "123456", 1.0F, NONE),  // 1
                      rate_record(1, 12, 5, {"A"}, "x", "", NONE, NONE),                        // 2
                      rate_record(2, 2, 5, {"A"}, "y", "", NONE, NONE),                         // 3
                      rate_record(0, 0, 100'000'000, {"A"}, "z", "", NONE, NONE),               // 4
                      rate_record(0, 0, 1, {" A"}, "shadowed", "", 2.0F, NONE),                 // 5
                      rate_record(0, 0, 3, {"A"}, "DELETE", "", NONE, NONE),                    // 6
                      rate_record(0, 0, 4, {"A"}, "", "", NONE, NONE),                          // 7
                  },
                  "tail");
  const ToolRun run = run_tool({"check", "UCE.DAT"});
  // The bytes after the last record are an error, and one error gives status 2 however many
  // warnings stand beside it.
  EXPECT_EQ(run.exit_status, 2);
  const auto lines = lines_of(run.out);
  // This matches part of a line, so an expectation may stop before the end of a long message. The
  // tests below that pass a plain string to Contains need the whole line to be equal.
  const auto has = [&](const std::string& text) { EXPECT_THAT(lines, Contains(HasSubstr(text))); };
  has("UCE.DAT: header: dataset_tag \"TAG\", unit_system \"MET\" (metric)");
  has("UCE.DAT: record 1 at byte 161: warning: result_text fills its 29-byte field with no NUL; "
      "a lookup returns only its first 28 characters");
  has("UCE.DAT: record 1 at byte 161: warning: result_code fills its 6-byte field with no NUL; "
      "a lookup returns only its first 5 characters");
  has("UCE.DAT: record 2 at byte 314: warning: subcategory 12 is outside 0-9");
  // The key is category * 1,000,000,000 + subcategory * 100,000,000 + code. Category 1,
  // subcategory 12 gives 1,000,000,000 + 1,200,000,000 + 5, and category 2, subcategory 2 gives
  // 2,000,000,000 + 200,000,000 + 5, the same 2200000005. A subcategory above 9 carries into the
  // category's digit, which is why record 2 is also warned about for its range.
  has("UCE.DAT: record 3 at byte 467: warning: category 2, subcategory 2, code 5 has the key "
      "2200000005 of category 1, subcategory 12, code 5 (record 2)");
  // This code is one past the largest allowed. In category 0, subcategory 0 its key is 100000000,
  // the key that subcategory 1 with code 0 would have.
  has("UCE.DAT: record 4 at byte 620: warning: code 100000000 is outside 0-99,999,999");
  // Record 5 has the selector " A" and record 0 has "A". They count as the same selector, so the
  // leading blank does not make record 5 reachable, though its result differs.
  has("UCE.DAT: record 5 at byte 773: warning: never found: record 0 comes first under the same "
      "key with the same selectors");
  // A deletion marker is a valid record, so this line carries no "warning:".
  has("UCE.DAT: record 6 at byte 926: deletion marker: a lookup that finds it returns -1");
  has("UCE.DAT: record 7 at byte 1079: warning: holds no result");
  has("UCE.DAT: byte 1232: error: 4 bytes after the last whole record are not a record");
  // Eight records make six keys because records 0 and 5 share key 1 and records 2 and 3 share
  // 2200000005. Values out of range are still listed, such as subcategory 12.
  has("UCE.DAT: summary: 8 records, 6 keys, 3 categories (0, 1, 2), 3 subcategories (0, 2, 12)");
  // A status adds up the results a record holds. Text alone is 8 (records 2, 3 and 4), text with
  // the first number is 10 (records 0 and 5), and text, code and number together are 14 (record
  // 1). The marker counts as -1 and the record with no result as 0.
  has("UCE.DAT: summary: status -1: 1, status 0: 1, status 8: 3, status 10: 2, status 14: 1");
  EXPECT_EQ(run.err, "");
}

// Each triple that shares another's key is named once, at its first
// record, against the key's first triple.
TEST(ToolCheck, EachTripleSharingAKeyIsNamedOnce) {
  // All five records have the key 2200000005, made from three triples: 1/12/5, 2/2/5 and 0/22/5.
  // The first triple is the reference and the other two are each reported once, so records 2 and
  // 4, which repeat a triple already seen, add no line. The selectors differ so that no record
  // hides another.
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(1, 12, 5, {"A"}, "x", "", 1.0F, NONE),
                   rate_record(2, 2, 5, {"B"}, "x", "", 1.0F, NONE),
                   rate_record(2, 2, 5, {"C"}, "x", "", 1.0F, NONE),
                   rate_record(0, 22, 5, {"D"}, "x", "", 1.0F, NONE),
                   rate_record(1, 12, 5, {"E"}, "x", "", 1.0F, NONE)});
  const ToolRun run = run_tool({"check", "UCE.DAT", "--severity", "warning"});
  std::vector<std::string> shared;
  for (const std::string& line : lines_of(run.out)) {
    if (line.find(" has the key ") != std::string::npos) shared.push_back(line);
  }
  // Comparing the whole vector pins the count and the order as well as the text: a second line for
  // record 2 or a line for record 4 would break it.
  EXPECT_EQ(shared, (std::vector<std::string>{
                        "UCE.DAT: record 1 at byte 161: warning: category 2, subcategory 2, code 5 "
                        "has the key 2200000005 of category 1, subcategory 12, code 5 (record 0); "
                        "lookups by either reach the records of both",
                        "UCE.DAT: record 3 at byte 467: warning: category 0, subcategory 22, code "
                        "5 has the key 2200000005 of category 1, subcategory 12, code 5 (record "
                        "0); lookups by either reach the records of both"}));
  EXPECT_THAT(lines_of(run.out), Contains("UCE.DAT: summary: 5 records, 1 key, 3 categories (0, 1, "
                                          "2), 3 subcategories (2, 12, 22)"));
}

// The first file has only notes, since a deletion marker is no warning, and so gives 0. The second
// has a record with no result, which is a warning, and gives 1.
TEST(ToolCheck, ExitStatusIsZeroForACleanFileAndOneForWarningsOnly) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(0, 0, 1, {"A"}, "fine", "", 1.0F, NONE),
                   rate_record(0, 0, 1, {"B"}, "DELETE", "", NONE, NONE)});
  // With --tag and --metric given, the load note reports the outcome for those values. They agree
  // with the header here, so they add no error.
  ToolRun run = run_tool({"check", "UCE.DAT", "--tag", "TAG", "--metric", "1"});
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_THAT(lines_of(run.out), Contains("UCE.DAT: load: a load with expected tag \"TAG\" and "
                                          "metric 1 and mode 0 returns 1 (the header matched "
                                          "and records were read)"));
  EXPECT_THAT(run.out, Not(HasSubstr(": warning:")));

  // This replaces the first file. Its only record is in category 3, which also brings the note on
  // mode 1; that note does not affect the status.
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(3, 0, 1, {"A"}, "", "", NONE, NONE)});
  run = run_tool({"check", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 1) << run.out;
  EXPECT_THAT(lines_of(run.out), Contains("UCE.DAT: load: no record has category 0: mode 1 "
                                          "returns -3"));
}

// The tag "TAGX" fills its 4-byte field, leaving no room for a NUL, while "TXT" leaves room for
// one. The cases vary only the options, so one file shows a tag mismatch, a unit mismatch, and a
// header that agrees but still earns a warning.
TEST(ToolCheck, HeaderProblemsGiveTheLoadsResult) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"TAGX", "TXT"},
                  {rate_record(0, 0, 1, {"A"}, "fine", "", 1.0F, NONE)});
  const struct {
    std::vector<std::string> options;
    int exit_status;
    std::string line;
  } cases[] = {
      {{"--tag", "TAG"},
       2,
       "UCE.DAT: header: error: dataset_tag \"TAGX\" is not the expected "
       "\"TAG\": a load returns -1"},
      {{"--tag", " TAGX\t", "--metric", "1"},
       2,
       "UCE.DAT: header: error: unit_system \"TXT\" does not agree with metric 1: a load returns "
       "-2"},
      {{"--metric", "0"},
       1,
       "UCE.DAT: header: warning: dataset_tag fills its 4-byte field with "
       "no NUL"},
  };
  // The second case passes the tag with a blank before and a tab after it. It gets past the tag
  // comparison to the unit error, so surrounding white space in the option does not count. "TAG"
  // against "TAGX" is a mismatch: a common beginning is not enough.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> arguments{"check", "UCE.DAT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_THAT(lines_of(run.out), Contains(c.line));
  }

  // Three bytes cannot hold the 8-byte header. The file could be opened, so the problem is a
  // finding on standard output, with the load result it leads to.
  write_bytes("UCE.DAT", "TAG");
  ToolRun run = run_tool({"check", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(lines_of(run.out), Contains("UCE.DAT: header: error: the file ends before its "
                                          "8-byte header: a load returns 0"));

  // A file that cannot be opened has no findings; the message goes to standard error instead, with
  // the same status 2.
  run = run_tool({"check", "missing.dat"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err, "unitrate: missing.dat: cannot open: No such file or directory\n");
}

// The load notes come from the library's loader: the result in mode 0
// and the category checks of modes 1 and 2, with or without records.
TEST(ToolCheck, LoadNotesGiveTheLoadersResults) {
  // The cases cover the choices behind the notes. Without options the expected tag and metric are
  // those of the file's own header. Mode 1 is mentioned when no record has category 0, and mode 2
  // when category 0 is the only one. With categories 3 and 0 neither is mentioned, whichever comes
  // first. An empty file gets the mode 1 note but not the mode 2 note, and a wrong tag leaves no
  // load notes at all.
  CurrentScratchDir dir;
  const struct {
    const char* name;
    std::vector<RateFileRecord> records;
    std::vector<std::string> options;
    std::vector<std::string> lines;   // all of them in the output
    std::vector<std::string> absent;  // none of them in the output
  } cases[] = {
      {"category 0 alone",
       {rate_record(0, 0, 1, {"A"}, "t", "", NONE, NONE)},
       {},
       {"UCE.DAT: load: a load with expected tag \"TAG\" and metric 1 and mode 0 returns 1 "
        "(the header matched and records were read)",
        "UCE.DAT: load: category 0 is the only category: mode 2 returns -4"},
       {"mode 1 returns"}},
      {"category 0 among others",
       {rate_record(3, 0, 1, {"A"}, "t", "", NONE, NONE),
        rate_record(0, 0, 1, {"A"}, "t", "", NONE, NONE)},
       {"--tag", "\tTAG ", "--metric", "1"},
       {"UCE.DAT: load: a load with expected tag \"TAG\" and metric 1 and mode 0 returns 1 "
        "(the header matched and records were read)"},
       {"mode 1 returns", "mode 2 returns"}},
      {"no record",
       {},
       {},
       {"UCE.DAT: records: warning: no record follows the header: a load returns 0",
        "UCE.DAT: load: a load with expected tag \"TAG\" and metric 1 and mode 0 returns 0 "
        "(no UCE.DAT, an empty or too short file, or no record after the header)",
        "UCE.DAT: load: no record has category 0: mode 1 returns -3"},
       {"mode 2 returns"}},
      {"no record and another tag",
       {},
       {"--tag", "XYZ"},
       {"UCE.DAT: header: error: dataset_tag \"TAG\" is not the expected \"XYZ\": a load "
        "returns -1",
        "UCE.DAT: records: warning: no record follows the header: a load returns 0"},
       {"UCE.DAT: load:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"}, c.records);
    std::vector<std::string> arguments{"check", "UCE.DAT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = run_tool(arguments);
    for (const std::string& line : c.lines) EXPECT_THAT(lines_of(run.out), Contains(line));
    // The absent texts are sought in the whole output, not line by line, so a short piece such as
    // "mode 2 returns" rules out every wording that contains it.
    for (const std::string& text : c.absent) EXPECT_THAT(run.out, Not(HasSubstr(text)));
  }
}

// --severity shows that kind and worse and counts the rest; -q shows the
// errors alone. The exit status is the file's, whatever is shown.
TEST(ToolCheck, SeverityChoosesWhatIsShownAndCountsTheRest) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(0, 0, 1, {"A"}, "fine", "", 1.0F, NONE),
                   rate_record(0, 0, 2, {"A"}, "DELETE", "", NONE, NONE),
                   rate_record(0, 0, 3, {"A"}, "DELETE", "", NONE, NONE),
                   rate_record(0, 0, 4, {"A"}, "DELETE", "", NONE, NONE),
                   rate_record(3, 0, 5, {"A"}, "", "", NONE, NONE)});
  // Summary lines are left out so that the number and content of the findings can be compared
  // alone; the summary is checked separately.
  const auto findings = [](const ToolRun& run) {
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(run.out)) {
      if (line.find(": summary: ") == std::string::npos) kept.push_back(line);
    }
    return kept;
  };
  const std::string warning =
      "UCE.DAT: record 4 at byte 620: warning: holds no result: a lookup that finds it returns "
      "0, as for a miss";

  ToolRun run = run_tool({"check", "UCE.DAT"});
  EXPECT_EQ(run.exit_status, 1);
  // The five notes are the header, the three deletion markers and the load result. Category 3
  // stands beside category 0, so there is no note on mode 1 or 2.
  EXPECT_EQ(findings(run).size(), 6U) << run.out;  // a warning and five notes
  EXPECT_THAT(run.out, Not(HasSubstr("not shown")));

  run = run_tool({"check", "UCE.DAT", "--severity", "warning"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(findings(run), std::vector<std::string>{warning});
  EXPECT_THAT(lines_of(run.out), Contains("UCE.DAT: summary: 0 errors, 1 warning"));
  EXPECT_THAT(lines_of(run.out),
              Contains("UCE.DAT: summary: not shown: 5 notes (below --severity warning)"));

  run = run_tool({"check", "UCE.DAT", "--severity", "error"});
  EXPECT_EQ(run.exit_status, 1);
  // Nothing is left to show, yet the status above is still 1: the filter changes the output and
  // not the verdict.
  EXPECT_EQ(findings(run), std::vector<std::string>{});
  EXPECT_THAT(lines_of(run.out),
              Contains("UCE.DAT: summary: not shown: 1 warning and 5 notes (below --severity "
                       "error)"));

  run = run_tool({"check", "UCE.DAT", "-q"});
  EXPECT_EQ(run.exit_status, 1);
  // Quiet drops the summary too, which --severity error keeps.
  EXPECT_EQ(run.out, "");

  // The five records end at 8 + 5 * 153 = 773, so the two added bytes begin there. They turn the
  // status from 1 to 2 and give quiet mode its one line.
  write_bytes("UCE.DAT", read_bytes("UCE.DAT") + "xy");
  run = run_tool({"check", "UCE.DAT", "--quiet"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(lines_of(run.out),
            std::vector<std::string>{"UCE.DAT: byte 773: error: 2 bytes after the last whole "
                                     "record are not a record (the file is cut or not whole "
                                     "records); a load ignores them"});
}

// JSON Lines: an object a finding, with its place, then the summary; a
// text that is not UTF-8 as the tool's JSON writes it everywhere.
TEST(ToolCheck, JsonHasAnObjectAFindingThenTheSummary) {
  CurrentScratchDir dir;
  // The byte ff never occurs in UTF-8, so this tag cannot be written as plain JSON text. The two
  // records differ only in their results, so the second is never found, and "ab" starts at 8 + 2 *
  // 153 = 314.
  write_rate_file(UNITRATE_FILE_NAME, {"T\xff", "MET"},
                  {rate_record(3, 0, 1, {"A"}, "x", "", 1.0F, NONE),
                   rate_record(3, 0, 1, {"A"}, "y", "", 2.0F, NONE)},
                  "ab");
  ToolRun run = run_tool({"check", "UCE.DAT", "--format", "json"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(
      lines_of(run.out),
      (std::vector<std::string>{
          R"j({"file":"UCE.DAT","severity":"note","place":"header","message":"dataset_tag )j"
          R"j(\"T\\udcff\", unit_system \"MET\" (metric)"})j",
          R"j({"file":"UCE.DAT","severity":"warning","place":"record","record":1,"byte":161,)j"
          R"j("message":"never found: record 0 comes first under the same key with the same )j"
          R"j(selectors"})j",
          R"j({"file":"UCE.DAT","severity":"error","place":"byte","byte":314,"message":"2 )j"
          R"j(bytes after the last whole record are not a record (the file is cut or not )j"
          R"j(whole records); a load ignores them"})j",
          R"j({"file":"UCE.DAT","severity":"note","place":"load","message":"a load with )j"
          R"j(expected tag \"T\\udcff\" and metric 1 and mode 0 returns 1 (the header )j"
          R"j(matched and records were read)"})j",
          R"j({"file":"UCE.DAT","severity":"note","place":"load","message":"no record has )j"
          R"j(category 0: mode 1 returns -3"})j",
          R"j({"file":"UCE.DAT","summary":{"dataset_tag":{"hex":"54ff"},"unit_system":"MET",)j"
          R"j("records":2,"keys":1,"categories":[3],"subcategories":[0],"statuses":{"10":2},)j"
          R"j("errors":1,"warnings":1,"notes":3,"not_shown":{"warnings":0,"notes":0}}})j",
      }));

  run = run_tool({"check", "UCE.DAT", "--format", "json", "-q"});
  EXPECT_EQ(run.exit_status, 2);
  // One line means that quiet mode drops the summary object as well as the notes and the warning.
  EXPECT_EQ(lines_of(run.out).size(), 1U) << run.out;
  EXPECT_THAT(run.out, HasSubstr(R"("severity":"error","place":"byte","byte":314,)"));
}

}  // namespace
}  // namespace unitrate::testing
