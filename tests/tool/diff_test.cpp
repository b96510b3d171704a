// unitrate diff: what a host sees differently, in each form, with diff(1)'s
// exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// rate_record takes category, subcategory, code, then selectors, text, code text, value1 and
// value2, while diff prints the key as category, code, subcategory. The results expected below add
// up from the answers present: 8 for out_text, 4 for out_code, 2 for out_value1, 1 for out_value2.
// So SLAB gives 15, BEAM 8 + 2 = 10, and ZERO 8.
const RateFileRecord SLAB = rate_record(12, 3, 4567, {"C30", "Slab"}, "Concrete", "C3045", 1, 2);
const RateFileRecord BEAM = rate_record(12, 3, 4568, {"C30"}, "Beam", "", 1.5F, NONE);
const RateFileRecord ZERO = rate_record(0, 0, 1, {"Z"}, "Zero", "", NONE, NONE);

// old.dat; new.dat with SLAB turned into a deletion marker, BEAM's value
// changed, ZERO gone and a record added, and a shadowed duplicate of BEAM
// that changes nothing.
void write_pair() {
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB, BEAM, ZERO});
  RateFileRecord beam = BEAM;
  beam.value1 = 2.5F;
  // The changed beam must stand before BEAM. A lookup takes the first record that fits, so the
  // answer is 2.5; the other way round it would still be 1.5 and the pair would lose one of its
  // two changes.
  write_rate_file("new.dat", {"SMP", "MET"},
                  {rate_record(12, 3, 4567, {"C30", "Slab"}, "DELETE", "", NONE, NONE), beam, BEAM,
                   rate_record(12, 3, 4569, {"A\tB"}, "New", "N1", NONE, 7)});
}

// The records are filed with ZERO last, yet its line is expected first: the list goes by key,
// category before code, not by place in the file. A record that turns into a deletion marker
// counts as changed, not as removed, hence 1 removed and 2 changed.
TEST(ToolDiff, SaysWhatAHostSeesDifferently) {
  CurrentScratchDir dir;
  write_pair();
  const ToolRun run = run_tool({"diff", "old.dat", "new.dat"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  // The expected lines are raw strings, so "A\tB" here is a backslash and a t: the text form
  // escapes the tab that the selector holds.
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          R"(removed: category 0, code 1, subcategory 0, selectors "Z" "" "" "": result 8, out_text "Zero")",
          R"(changed: category 12, code 4567, subcategory 3, selectors "C30" "Slab" "" "": result 15 -> -1 (deletion marker))",
          R"(changed: category 12, code 4568, subcategory 3, selectors "C30" "" "" "": out_value1 1.5 -> 2.5)",
          R"(added: category 12, code 4569, subcategory 3, selectors "A\tB" "" "" "": result 13, out_text "New", out_code "N1", out_value2 7)",
          "old.dat -> new.dat: 1 added, 1 removed, 2 changed"));
}

// The old file's bytes go in through standard input, and the summary names that side <stdin>. The
// last line alone is compared, as the list above it is covered by the test before.
TEST(ToolDiff, OneFileMayComeFromStandardInput) {
  CurrentScratchDir dir;
  write_pair();
  const ToolRun run = run_tool_on_input({"diff", "-", "new.dat"}, read_bytes("old.dat"));
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(lines_of(run.out).back(), "<stdin> -> new.dat: 1 added, 1 removed, 2 changed");
  // Two dashes would ask one stream for both files, which is refused with 2, the status for
  // trouble, and not with 1, which stands for a difference.
  const ToolRun both = run_tool_on_input({"diff", "-", "-"}, read_bytes("old.dat"));
  EXPECT_EQ(both.exit_status, 2);
  EXPECT_THAT(both.err, HasSubstr("only one of the two files can be standard input"));
}

TEST(ToolDiff, WritesCsvAndJsonLinesForMachines) {
  CurrentScratchDir dir;
  write_pair();
  const ToolRun csv = run_tool({"diff", "old.dat", "new.dat", "--format", "csv"});
  EXPECT_EQ(csv.exit_status, 1) << csv.err;
  const std::vector<std::string> rows = lines_of(csv.out);
  // One row of column names and four changes. The summary line of the text form is absent here, so
  // a reader of the CSV gets nothing but rows.
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[0],
            "change,category,code,subcategory,selector1,selector2,selector3,selector4,"
            "old_result,old_out_text,old_out_code,old_out_value1,old_out_value2,"
            "new_result,new_out_text,new_out_code,new_out_value1,new_out_value2");
  // Row 1 is ZERO, so SLAB is row 2. The text keeps its padding to 28 characters, 8 for "Concrete"
  // and 20 spaces. On the new side the deletion marker leaves -1 and four empty fields.
  EXPECT_EQ(rows[2], "changed,12,4567,3,C30,Slab,,,15,Concrete" + std::string(20, ' ') +
                         ",C3045,1,2,-1,,,,");
  // An added answer has old_result 0 and four empty old fields. This literal is not raw, so the
  // selector holds a real tab, which CSV writes as it is. "New" is padded to 28 characters and
  // "N1" to 5; value1 is empty because the record has NONE there.
  EXPECT_EQ(rows[4], "added,12,4569,3,A\tB,,,,0,,,,,13,New" + std::string(25, ' ') + ",N1   ,,7");

  const ToolRun json = run_tool({"diff", "old.dat", "new.dat", "--format", "json"});
  EXPECT_EQ(json.exit_status, 1) << json.err;
  const std::vector<std::string> lines = lines_of(json.out);
  // Four changes and no summary line, so each line can be parsed as one JSON object.
  ASSERT_EQ(lines.size(), 4U);
  // BEAM has no code text and no value2, which JSON gives as null, in step with the result 10 = 8
  // + 2. An empty selector stays an empty string instead.
  EXPECT_EQ(lines[2],
            R"({"change":"changed","category":12,"code":4568,"subcategory":3,"selector1":"C30",)"
            R"("selector2":"","selector3":"","selector4":"","old":{"result":10,"out_text":"Beam)" +
                std::string(24, ' ') +
                R"(","out_code":null,"out_value1":1.5,"out_value2":null},"new":{"result":10,)"
                R"("out_text":"Beam)" +
                std::string(24, ' ') + R"(","out_code":null,"out_value1":2.5,"out_value2":null}})");
}

// Bytes that are not UTF-8, in a selector, an answer or the header, are
// written as {"hex":...}, as dump writes them.
TEST(ToolDiff, JsonWritesBytesThatAreNotUtf8InHex) {
  CurrentScratchDir dir;
  write_rate_file("old.dat", {"SMP", "MET"}, {});
  // The escape \xff ends before P because P is not a hex digit, so the tag is the three bytes 53
  // ff 50. The byte ff never occurs in UTF-8, and e9 alone is a lead byte without the bytes that
  // must follow it.
  write_rate_file("new.dat", {"S\xffP", "MET"},
                  {rate_record(12, 3, 4567, {"\xe9"}, "", "\xe9", NONE, NONE)});
  const ToolRun run = run_tool({"diff", "old.dat", "new.dat", "--format", "json"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  // The header line comes before the records. The selector is written without padding, as the
  // single byte e9, but out_code with its padding to five bytes, e9 and four spaces. Its result is
  // 4, as the code text is the one answer the record gives.
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          R"({"change":"header","field":"dataset_tag","old":"SMP","new":{"hex":"53ff50"}})",
          R"({"change":"added","category":12,"code":4567,"subcategory":3,"selector1":{"hex":"e9"},)"
          R"("selector2":"","selector3":"","selector4":"","old":{"result":0,"out_text":null,)"
          R"("out_code":null,"out_value1":null,"out_value2":null},"new":{"result":4,)"
          R"("out_text":null,"out_code":{"hex":"e920202020"},"out_value1":null,"out_value2":null}})"));
}

// -q, as diff -q and cmp -s: the exit status, and the summary line alone,
// in every format and for --records too.
TEST(ToolDiff, QuietPrintsTheSummaryLineAlone) {
  CurrentScratchDir dir;
  write_pair();
  // The same records as old.dat with five stray bytes behind them, which without -q would bring a
  // warning on standard error.
  write_rate_file("same.dat", {"SMP", "MET"}, {SLAB, BEAM, ZERO}, "12345");
  for (const char* format : {"text", "csv", "json"}) {
    const ToolRun run = run_tool({"diff", "-q", "old.dat", "new.dat", "--format", format});
    EXPECT_EQ(run.exit_status, 1) << format;
    EXPECT_EQ(run.out, "old.dat -> new.dat: 1 added, 1 removed, 2 changed\n") << format;
    // As filed, BEAM is in both files and stays. SLAB and ZERO are removed; the deletion marker,
    // the changed beam and the record with code 4569 are inserted. That makes 3 inserted and 2
    // removed where the answers show 1 added, 1 removed and 2 changed.
    const ToolRun records =
        run_tool({"diff", "-q", "--records", "old.dat", "new.dat", "--format", format});
    EXPECT_EQ(records.exit_status, 1) << format;
    EXPECT_EQ(records.out, "old.dat -> new.dat: 3 inserted, 2 removed, 0 moved\n") << format;
  }
  const ToolRun same = run_tool({"diff", "--quiet", "old.dat", "same.dat"});
  EXPECT_EQ(same.exit_status, 0);
  // Joining the two streams checks both at once: when nothing differs, -q leaves out even the
  // summary line.
  EXPECT_EQ(same.out + same.err, "");  // no warning about the bytes after the records
}

TEST(ToolDiff, IdenticalAnswersGiveNothingAndZero) {
  CurrentScratchDir dir;
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB, BEAM});
  // Other records in another order, the same answers: BEAM's duplicate is
  // never reached, and the order of two keys does not matter.
  RateFileRecord shadowed = SLAB;
  // The copy keeps SLAB's key and selectors and is filed behind it, so a lookup stops at SLAB and
  // still answers "Concrete". Filed in front of SLAB, it would make this a changed answer.
  shadowed.result_text = "Shadowed";
  write_rate_file("new.dat", {"SMP", "MET"}, {BEAM, SLAB, shadowed});
  for (const char* format : {"text", "csv", "json"}) {
    const ToolRun run = run_tool({"diff", "old.dat", "new.dat", "--format", format});
    EXPECT_EQ(run.exit_status, 0) << format << run.err;
    // CSV prints its row of column names even when nothing differs. Comparing the output with its
    // own first line plus a newline proves that there is exactly one line, without repeating the
    // column names here.
    EXPECT_EQ(run.out, std::string(format) == "csv" ? lines_of(run.out).at(0) + "\n" : "");
  }
}

// The records are the same on both sides, so the three counts are 0. The exit status 1 and the
// words "header changed" come from the eight header bytes alone.
TEST(ToolDiff, AHeaderChangeAloneIsADifference) {
  CurrentScratchDir dir;
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB});
  write_rate_file("new.dat", {"SMQ", ""}, {SLAB});
  const ToolRun run = run_tool({"diff", "old.dat", "new.dat"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(R"(header: dataset_tag "SMP" -> "SMQ" (a load expecting "SMP" now returns -1))",
                  R"(header: unit_system "MET" -> "" (a load with metric 1 now returns -2))",
                  "old.dat -> new.dat: 0 added, 0 removed, 0 changed, header changed"));
  const ToolRun json = run_tool({"diff", "old.dat", "new.dat", "--format", "json"});
  // One object for each header field that changed, and no summary line after them.
  EXPECT_THAT(lines_of(json.out),
              ElementsAre(R"({"change":"header","field":"dataset_tag","old":"SMP","new":"SMQ"})",
                          R"({"change":"header","field":"unit_system","old":"MET","new":""})"));
  const ToolRun csv = run_tool({"diff", "old.dat", "new.dat", "--format", "csv"});
  EXPECT_THAT(lines_of(csv.out).at(0), StartsWith(R"(# dataset_tag "SMP" -> "SMQ")"));
}

// Trouble gives 2 and an empty standard output, so a caller can tell it from a difference. The
// missing file is tried in both places to show that the message names the file at fault and not
// simply the first argument. The last two cases are errors in the arguments, where the prefix is
// all that is checked.
TEST(ToolDiff, AFileThatCannotBeReadIsTroubleNamedByTheFile) {
  CurrentScratchDir dir;
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB});
  // Three bytes, fewer than the 8 of the header, so reading fails before any record.
  write_bytes("short.dat", "SMP");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"diff", "old.dat", "missing.dat"}, "unitrate: missing.dat: cannot open: "},
      {{"diff", "missing.dat", "old.dat"}, "unitrate: missing.dat: cannot open: "},
      {{"diff", "short.dat", "old.dat"},
       "unitrate: short.dat: the file ends before its 8-byte header"},
      {{"diff", "old.dat"}, "unitrate: "},
      {{"diff", "old.dat", "old.dat", "--format", "xml"}, "unitrate: "},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(c.arguments);
    EXPECT_EQ(run.exit_status, 2) << c.arguments.back();
    // Matching the start leaves open what follows "cannot open: ", such as the system's own
    // wording of the reason.
    EXPECT_THAT(run.err, StartsWith(c.message));
    EXPECT_EQ(run.out, "");
  }
}

TEST(ToolDiff, BytesAfterTheLastRecordAreNamedByTheirOffset) {
  CurrentScratchDir dir;
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB});
  write_rate_file("new.dat", {"SMP", "MET"}, {SLAB}, "12345");
  const ToolRun run = run_tool({"diff", "old.dat", "new.dat"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            "unitrate: new.dat: byte 161: warning: 5 bytes after the last whole record, which a "
            "load passes over\n");
  EXPECT_EQ(run_tool({"diff", "-q", "old.dat", "new.dat"}).err, "");
}

// As filed: a shadowed duplicate that changes, which no lookup sees, and a
// record that moves behind another of its key.
TEST(ToolDiff, RecordsComparesTheFilesAsFiled) {
  CurrentScratchDir dir;
  RateFileRecord shadowed = SLAB;
  shadowed.result_text = "Shadowed";
  RateFileRecord relabelled = shadowed;
  relabelled.label1 = "Other";
  // Same key as BEAM but another selector, so neither shadows the other, and swapping the two
  // changes no answer.
  const RateFileRecord beam2 = rate_record(12, 3, 4568, {"C40"}, "Beam 2", "", 1, NONE);
  write_rate_file("old.dat", {"SMP", "MET"}, {SLAB, shadowed, BEAM, beam2, ZERO});
  write_rate_file("new.dat", {"SMP", "MET"}, {SLAB, relabelled, beam2, BEAM});

  // Without --records the changed label and the swap go unseen, and what is left is ZERO's
  // removal.
  EXPECT_EQ(
      run_tool({"diff", "old.dat", "new.dat"}).out,
      R"(removed: category 0, code 1, subcategory 0, selectors "Z" "" "" "": result 8, out_text "Zero")"
      "\nold.dat -> new.dat: 0 added, 1 removed, 0 changed\n");

  const ToolRun run = run_tool({"diff", "--records", "old.dat", "new.dat"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  // Records are numbered from 0. The lines go by key, so ZERO, record 4 of category 0, comes
  // before record 1 of category 12. There is no "changed" in this form: the relabelled record is
  // one removal and one insertion.
  ASSERT_EQ(lines.size(), 5U) << run.out;
  EXPECT_THAT(lines[0], StartsWith("removed: old.dat record 4: category 0, code 1,"));
  EXPECT_THAT(lines[1], StartsWith("removed: old.dat record 1: category 12, code 4567,"));
  EXPECT_THAT(
      lines[1],
      HasSubstr(
          R"(labels "label one" "label two", selectors "C30" "Slab" "" "", result_text "Shadowed")"));
  EXPECT_THAT(lines[2], StartsWith("inserted: new.dat record 1: category 12, code 4567,"));
  EXPECT_THAT(lines[2], HasSubstr(R"(labels "Other" "label two")"));
  // Swapping two neighbours can be told as either of them moving past the other. Both tellings are
  // right and both count as one move, so the test does not tie the tool to one.
  EXPECT_THAT(lines[3], AnyOf(StartsWith("moved: old.dat record 2 -> new.dat record 3: "),
                              StartsWith("moved: old.dat record 3 -> new.dat record 2: ")));
  EXPECT_EQ(lines[4], "old.dat -> new.dat: 1 inserted, 2 removed, 1 moved");

  const ToolRun csv = run_tool({"diff", "--records", "old.dat", "new.dat", "--format", "csv"});
  EXPECT_THAT(lines_of(csv.out).at(0), StartsWith("change,old_record,new_record,category,"));
  // The empty third field is new_record, as a removed record has no place in the new file. After
  // it come category 0, code 1 and subcategory 0.
  EXPECT_THAT(lines_of(csv.out).at(1), StartsWith("removed,4,,0,1,0,"));
  const ToolRun json = run_tool({"diff", "--records", "old.dat", "new.dat", "--format", "json"});
  EXPECT_THAT(lines_of(json.out).at(2),
              StartsWith(R"({"change":"inserted","old_record":null,"new_record":1,"record":{)"));

  // A file compared with itself gives no output at all, not even a summary with zeros.
  EXPECT_EQ(run_tool({"diff", "--records", "old.dat", "old.dat"}).exit_status, 0);
  EXPECT_EQ(run_tool({"diff", "--records", "old.dat", "old.dat"}).out, "");
}

// 1/12/5 and 2/2/5 make one key. Once a record of category 2 and
// subcategory 2 is filed (under another key), a host's lookup of 2/5/2
// reaches the 1/12/5 record: an answer added, though no record of the key
// changed.
TEST(ToolDiff, CountsALookupThatASharedKeyOpens) {
  CurrentScratchDir dir;
  const RateFileRecord one_twelve = rate_record(1, 12, 5, {"A"}, "one-twelve", "", NONE, NONE);
  write_rate_file("old.dat", {"SMP", "MET"}, {one_twelve});
  // The second record has another code and another selector, so it does not itself answer 2/5/2.
  // Its part is to bring category 2 with subcategory 2 into the file.
  write_rate_file("new.dat", {"SMP", "MET"},
                  {one_twelve, rate_record(2, 2, 9, {"Q"}, "Q", "", NONE, NONE)});
  const ToolRun run = run_tool({"diff", "old.dat", "new.dat"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  // The first line names category 2 and subcategory 2, the lookup that was asked, although the
  // record reached is filed under 1 and 12. The lookup under 1 and 12 answers the same in both
  // files, so it is not listed.
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          R"(added: category 2, code 5, subcategory 2, selectors "A" "" "" "": result 8, out_text "one-twelve")",
          R"(added: category 2, code 9, subcategory 2, selectors "Q" "" "" "": result 8, out_text "Q")",
          "old.dat -> new.dat: 2 added, 0 removed, 0 changed"));
}

// 300 records under one key, the first and the last changed: the 298
// between them stay where they are and are not named.
TEST(ToolDiff, RecordsOfALongListThatStayInPlaceAreNotNamed) {
  CurrentScratchDir dir;
  std::vector<RateFileRecord> records;
  // The selectors S0 to S299 keep the records apart, so none is a duplicate of another even after
  // two of them get the same value.
  for (int n = 0; n < 300; ++n) {
    records.push_back(
        rate_record(12, 3, 4567, {"S" + std::to_string(n)}, "T", "", static_cast<float>(n), NONE));
  }
  write_rate_file("o.dat", {"SMP", "MET"}, records);
  // The first record goes from 0 to 1000 and the last from 299 to 1000. With changes at both ends,
  // the unchanged stretch has to be matched from the middle of the list, with no common start or
  // end to help.
  records.front().value1 = 1000;
  records.back().value1 = 1000;
  write_rate_file("n.dat", {"SMP", "MET"}, records);
  const ToolRun run = run_tool({"diff", "--records", "o.dat", "n.dat"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = lines_of(run.out);
  // Two removals, two insertions and the summary. Within one key the removals come before the
  // insertions, so a record's old and new form are not on neighbouring lines.
  ASSERT_EQ(lines.size(), 5U) << run.out;
  EXPECT_THAT(lines[0], StartsWith("removed: o.dat record 0: "));
  EXPECT_THAT(lines[1], StartsWith("removed: o.dat record 299: "));
  EXPECT_THAT(lines[2], StartsWith("inserted: n.dat record 0: "));
  EXPECT_THAT(lines[3], StartsWith("inserted: n.dat record 299: "));
  EXPECT_EQ(lines[4], "o.dat -> n.dat: 2 inserted, 2 removed, 0 moved");
}

// old.dat and new.dat for the summary: in category 12 a value that rises,
// one that falls, one that was 0; in category 7 a rise by ten times, a
// record that becomes a deletion marker, and an answer added under another
// subcategory.
void write_summary_pair() {
  // In category 12, 1 -> 1.5 is +50%, 2 -> 1 is -50%, and 0 -> 3 has no percentage, as it would
  // divide by zero. In category 7, 10 -> 100 is +900%. The two value2 figures that are present, 5
  // and 1, stay as they are and count as unchanged.
  write_rate_file("old.dat", {"SMP", "MET"},
                  {rate_record(12, 3, 4567, {"C30"}, "A", "", 1, NONE),
                   rate_record(12, 3, 4568, {"C30"}, "B", "", 2, 5),
                   rate_record(12, 3, 4569, {"C30"}, "C", "", 0, 1),
                   rate_record(7, 1, 1, {"Z"}, "Zero", "", 10, NONE),
                   rate_record(7, 1, 2, {"Y"}, "Del", "", 10, NONE)});
  write_rate_file("new.dat", {"SMP", "MET"},
                  {rate_record(12, 3, 4567, {"C30"}, "A", "", 1.5F, NONE),
                   rate_record(12, 3, 4568, {"C30"}, "B", "", 1, 5),
                   rate_record(12, 3, 4569, {"C30"}, "C", "", 3, 1),
                   rate_record(7, 1, 1, {"Z"}, "Zero", "", 100, NONE),
                   rate_record(7, 1, 2, {"Y"}, "DELETE", "", NONE, NONE),
                   rate_record(7, 2, 3, {"N"}, "New", "", 4, NONE)});
}

TEST(ToolDiff, SummaryCountsAndSpreadsPerCategory) {
  CurrentScratchDir dir;
  write_summary_pair();
  const ToolRun run = run_tool({"diff", "--summary", "old.dat", "new.dat", "--top", "2"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  // In category 7 the value2 counts are all 0 because every record there has NONE on both sides.
  // For value1, the new record's 4 appeared and the deleted record's 10 vanished; neither enters
  // the spread of relative changes.
  const std::string counts7 = "0 from zero, 1 appeared, 1 vanished, 0 not finite";
  // Quartiles are interpolated between neighbours. For category 12 the changes are -50 and +50, so
  // q1 is a quarter of the way, -25. For all they are -50, +50 and +900: q1 lies halfway between
  // the first two, 0, and q3 halfway between the last two, 475. With --top 2, -50% ties in size
  // with +50%, and the rise is the one expected.
  EXPECT_THAT(
      lines_of(run.out),
      ElementsAre(
          "category 7: 1 added, 0 removed, 2 changed, 1 newly deleted",
          "  value1: 1 rises, 0 falls, 0 unchanged, " + counts7 +
              "; relative change min +900.00%, q1 +900.00%, median +900.00%, q3 +900.00%, max "
              "+900.00%",
          "  value2: 0 rises, 0 falls, 0 unchanged, 0 from zero, 0 appeared, 0 vanished, 0 not "
          "finite",
          "category 12: 0 added, 0 removed, 3 changed, 0 newly deleted",
          "  value1: 1 rises, 1 falls, 0 unchanged, 1 from zero, 0 appeared, 0 vanished, 0 not "
          "finite; relative change min -50.00%, q1 -25.00%, median +0.00%, q3 +25.00%, max "
          "+50.00%",
          "  value2: 0 rises, 0 falls, 2 unchanged, 0 from zero, 0 appeared, 0 vanished, 0 not "
          "finite",
          "all: 1 added, 0 removed, 5 changed, 1 newly deleted",
          "  value1: 2 rises, 1 falls, 0 unchanged, 1 from zero, " + std::string("1 appeared, ") +
              "1 vanished, 0 not finite; relative change min -50.00%, q1 +0.00%, median "
              "+50.00%, q3 +475.00%, max +900.00%",
          "  value2: 0 rises, 0 falls, 2 unchanged, 0 from zero, 0 appeared, 0 vanished, 0 not "
          "finite",
          "largest relative changes:",
          R"(  value1 +900.00% (10 -> 100): category 7, code 1, subcategory 1, selectors "Z" "" "" "")",
          R"(  value1 +50.00% (1 -> 1.5): category 12, code 4567, subcategory 3, selectors "C30" "" "" "")"));

  const ToolRun csv = run_tool({"diff", "--summary", "--format", "csv", "old.dat", "new.dat"});
  EXPECT_EQ(csv.exit_status, 1) << csv.err;
  const std::vector<std::string> rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 4U) << csv.out;
  EXPECT_THAT(rows[0], StartsWith("category,subcategory,added,removed,changed,newly_deleted,"
                                  "value1_rises,value1_falls,value1_unchanged,value1_from_zero,"));
  // After the category come the empty subcategory, the counts 0, 0, 3, 0, seven counts for value1
  // and its five spread figures as plain percentages. Value2 has its seven counts and then five
  // empty fields, since it has no relative change to spread.
  EXPECT_EQ(rows[2], "12,,0,0,3,0,1,1,0,1,0,0,0,-50,-25,0,25,50,0,0,2,0,0,0,0,,,,,");
  EXPECT_THAT(rows[3], StartsWith("all,,1,0,5,1,"));

  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"diff", "--summary", "--records", "old.dat", "new.dat"}, "does not go with --records"},
      {{"diff", "--top", "3", "old.dat", "new.dat"}, "--summary"},
      {{"diff", "--by-subcategory", "old.dat", "new.dat"}, "--summary"},
      {{"diff", "--format", "html", "old.dat", "new.dat"}, "--summary"},
  };
  // --summary excludes --records, while --top, --by-subcategory and the html format have no
  // meaning without it. Each is refused with 2 and a message that names the option concerned.
  for (const auto& r : refused) {
    const ToolRun bad = run_tool(r.arguments);
    EXPECT_EQ(bad.exit_status, 2) << r.arguments[1];
    EXPECT_THAT(bad.err, HasSubstr(r.message));
  }
  EXPECT_EQ(run_tool({"diff", "--summary", "old.dat", "old.dat"}).exit_status, 0);

  // The page holds the same figures, each in a cell named by its field
  // (the browser test reads them back from Chromium's DOM).
  const ToolRun page = run_tool({"diff", "--summary", "--format", "html", "old.dat", "new.dat"});
  EXPECT_EQ(page.exit_status, 1) << page.err;
  EXPECT_THAT(page.out, StartsWith("<!DOCTYPE html>\n"));
  // The row is matched as one exact string, so a new attribute or another order of cells breaks
  // it. The figures are category 7's from the text form: 1 added, 0 removed, 2 changed, 1 newly
  // deleted.
  EXPECT_THAT(page.out, HasSubstr(R"(<tr data-group="7"><td class="name">7</td>)"
                                  R"(<td data-field="added">1</td><td data-field="removed">0</td>)"
                                  R"(<td data-field="changed">2</td>)"
                                  R"(<td data-field="newly_deleted">1</td></tr>)"));
  EXPECT_THAT(page.out, Not(HasSubstr("<script")));
}

// The summary's counts are those of diff's own list: per category and
// subcategory, each kind of change, and the newly deleted among them.
TEST(ToolDiff, SummaryCountsAgreeWithTheList) {
  // The two forms are read back into maps of the same shape and compared whole, so a group missing
  // on either side fails as surely as a wrong count.
  CurrentScratchDir dir;
  write_summary_pair();
  const ToolRun list = run_tool({"diff", "--format", "json", "old.dat", "new.dat"});
  const ToolRun summary =
      run_tool({"diff", "--summary", "--by-subcategory", "--format", "json", "old.dat", "new.dat"});
  ASSERT_EQ(list.exit_status, 1) << list.err;
  ASSERT_EQ(summary.exit_status, 1) << summary.err;
  // (category, subcategory) -> added, removed, changed, newly deleted
  std::map<std::pair<int, int>, std::array<int, 4>> from_list;
  // The delimiter re is needed because the pattern itself holds a parenthesis followed by a quote,
  // which would end a plain raw string. A header line would not match and would fail the test; the
  // pair has equal headers, so none is printed.
  const std::regex change_line(
      R"re(^\{"change":"(\w+)","category":(-?\d+),"code":-?\d+,"subcategory":(-?\d+),.*"new":\{"result":(-?\d+),)re");
  for (const std::string& line : lines_of(list.out)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, change_line)) << line;
    // The first use of a key creates its four counts as zeros, so they can be incremented at once.
    auto& counts = from_list[{std::stoi(m[2]), std::stoi(m[3])}];
    ++counts[m[1] == "added" ? 0 : m[1] == "removed" ? 1 : 2];
    // A new result of -1 is a deletion marker. It is counted on top of the kind of change, so 7/1
    // ends as 0 added, 0 removed, 2 changed, 1 newly deleted.
    if (m[4] == "-1") ++counts[3];
  }
  std::map<std::pair<int, int>, std::array<int, 4>> from_summary;
  const std::regex group(
      R"re(\{"category":(-?\d+),"subcategory":(-?\d+),"added":(\d+),"removed":(\d+),"changed":(\d+),"newly_deleted":(\d+))re");
  // The search runs over the whole output and does not depend on how it is split into lines. An
  // object without a numeric subcategory next to its category does not match and stays out of the
  // map.
  for (std::sregex_iterator it(summary.out.begin(), summary.out.end(), group), end; it != end;
       ++it) {
    const std::smatch& m = *it;
    from_summary[{std::stoi(m[1]), std::stoi(m[2])}] = {std::stoi(m[3]), std::stoi(m[4]),
                                                        std::stoi(m[5]), std::stoi(m[6])};
  }
  EXPECT_EQ(from_summary, from_list);
  // Two empty maps would be equal too. The three groups 7/1, 7/2 and 12/3 show that something was
  // really compared.
  EXPECT_EQ(from_list.size(), 3U);
}

}  // namespace
}  // namespace unitrate::testing
