// unitrate get: agrees with the shared library called directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace unitrate::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the tool as a separate program against small rate files and compares its exit status,
// standard output and standard error with what a lookup should give. Most tests write the same
// six-record fixture into a fresh scratch directory, run get, and check the lines it prints; one
// also loads the shared library in the test process and uses its answers as the expected ones. Two
// helpers carry the shared knowledge: one writes the fixture, the other turns a status and its
// outputs into printed lines. Throughout, a status above 0 means exit 0, a lookup without a result
// means exit 1, and a failed load or an unreadable argument means exit 2.
void write_get_fixture() {
  // rate_record takes category, subcategory, code, while get and Query take category, code,
  // subcategory, so 12, 3, 4567 here is looked up as 12 4567 3. In order, the records give status
  // 15, -1 (deletion marker), 5, 10, 8 and 0. Explanations number records from 0 in this order, so
  // moving one changes the expected texts in the tests below.
  write_rate_file(
      UNITRATE_FILE_NAME, {"SMP", "MET"},
      {
          rate_record(12, 3, 4567, {"C30", "Slab", "M3", "150MM"}, "Concrete", "C3045", 118.75F,
                      96.5F),
          rate_record(12, 3, 4567, {"C40", "Slab", "M3", "150MM"}, "DELETE", "", NONE, NONE),
          rate_record(12, 3, 4568, {"C30"}, "", "AB", NONE, 0.1F),
          rate_record(7, 1, 99'999'999, {"S", "", "", ""}, "Steel", "", 1450.0F, NONE),
          rate_record(-1, 0, 5, {"N"}, std::string(29, 'W'), "", NONE, NONE),
          rate_record(0, 0, 1, {"Z"}, "", "", NONE, NONE),
      });
}

// The lines get prints for the outputs a lookup wrote.
std::vector<std::string> expected_output_lines(int status, const LookupOutputs& out) {
  std::vector<std::string> lines;
  // Zero and negative statuses print no output lines, so the caller's comparison with an empty
  // list also fails if get adds anything after the call line.
  if (status <= 0) return lines;
  // The status is a sum of bits, one for each output present, tested from high to low in the order
  // get prints them. Status 10, for example, is 8 + 2 and gives out_text and out_value1 only. The
  // text is cut at 28 characters, so the fixture's 29 W's are expected as 28.
  if (status & 8) lines.push_back("out_text   \"" + out.text_field().substr(0, 28) + "\"");
  if (status & 4) lines.push_back("out_code   \"" + out.code_field().substr(0, 5) + "\"");
  // Values are written as the integer form of their bits, not as decimals; the test rewrites the
  // tool's printed numbers the same way before comparing.
  if (status & 2) lines.push_back("out_value1 " + std::to_string(bits_of(out.value1)));
  if (status & 1) lines.push_back("out_value2 " + std::to_string(bits_of(out.value2)));
  return lines;
}

TEST(ToolGet, AgreesWithTheLibrary) {
  CurrentScratchDir dir;
  write_get_fixture();
  LibraryUnderTest library;
  // This load and the one get makes must use the same arguments, or the two lookups would not be
  // comparable; get is given only the tag and reaches 1, 0, 0 through its defaults.
  ASSERT_EQ(library.load("SMP", 1, 0, 0), 1);

  // The keys reach each kind of answer: full and partial hits, the deletion marker, a record with
  // no outputs, and keys that match nothing. The expected status is not written down here, because
  // it is taken from the library at run time. A key added here that finds nothing must also find
  // nothing with its integers swapped, or get would print a hint line that the final comparison
  // rejects.
  const Query queries[] = {
      {12, 4567, 3, "C30", "Slab", "M3", "150MM"},
      {12, 4567, 3, " C30", "Slab", "M3", "150MM\t"},  // trimmed by the library
      {12, 4567, 3, "C40", "Slab", "M3", "150MM"},
      {12, 4568, 3, "C30", "", "", ""},
      {7, 99'999'999, 1, "S", "", "", ""},
      {-1, 5, 0, "N", "", "", ""},
      {0, 1, 0, "Z", "", "", ""},
      {12, 4567, 3, "c30", "Slab", "M3", "150MM"},
      {99, 1, 0, "A", "", "", ""},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(std::to_string(q.category) + "/" + std::to_string(q.code) + " " + q.selector1);
    LookupOutputs out;
    const int status = lookup(library, q, out);
    // The "--" ends the options; without it the category -1 would be read as an option and not as
    // a key argument.
    const ToolRun run =
        run_tool({"get", "--dir", dir.path(), "--tag", "SMP", "--", std::to_string(q.category),
                  std::to_string(q.code), std::to_string(q.subcategory), q.selector1, q.selector2,
                  q.selector3, q.selector4});
    // A deletion marker (-1) and a record without outputs (0) both exit 1, just like a key that is
    // not there.
    EXPECT_EQ(run.exit_status, status > 0 ? 0 : 1) << run.err;
    std::vector<std::string> lines = lines_of(run.out);
    // Must stop the test on failure, since the code below indexes the first two lines and starts
    // an iterator at the third.
    ASSERT_GE(lines.size(), 2U) << run.out;
    EXPECT_EQ(lines[0],
              "load_unit_rate_data(\"SMP\", 1, 0, 0) = 1: the header matched and records were "
              "read");
    EXPECT_THAT(lines[1],
                StartsWith("get_unit_rate_data(" + std::to_string(q.category) + ", " +
                           std::to_string(q.code) + ", " + std::to_string(q.subcategory) + ", "));
    // The closing ": " makes the whole number match: a status of 1 would otherwise also be found
    // in "= 15".
    EXPECT_THAT(lines[1], ::testing::HasSubstr(") = " + std::to_string(status) + ": "));
    // Values are compared by their bits, after reading the printed text.
    std::vector<std::string> printed(lines.begin() + 2, lines.end());
    for (std::string& line : printed) {
      if (line.starts_with("out_value")) {
        // "out_value1 " and "out_value2 " are 11 characters long, so the number starts at index
        // 11. Reading it back with strtof and comparing bits demands that the printed decimal name
        // exactly the same float, which matters for a value such as 0.1.
        const std::string number = line.substr(11);
        line = line.substr(0, 11) + std::to_string(bits_of(std::strtof(number.c_str(), nullptr)));
      }
    }
    EXPECT_EQ(printed, expected_output_lines(status, out));
  }
}

// get --format json prints the row that query --format json prints for
// the same lookup, explanation included.
TEST(ToolGet, JsonIsTheRowThatQueryWrites) {
  CurrentScratchDir dir;
  write_get_fixture();
  write_bytes("q.csv",
              "category,code,subcategory,selector1,selector2,selector3,selector4\n"
              "12,4567,3,C30,Slab,M3,150MM\n"
              "12,4567,3,C40,Slab,M3,150MM\n"
              "-1,5,0,N,,,\n"
              "12,3,4567,C30,Slab,M3,150MM\n");
  for (const bool explain : {false, true}) {
    SCOPED_TRACE(explain);
    std::vector<std::string> query{"query", UNITRATE_FILE_NAME, "q.csv", "--tag", "SMP",
                                   "-q",    "--format",         "json"};
    if (explain) query.emplace_back("--explain");
    const std::vector<std::string> rows = lines_of(run_tool(query).out);
    // JSON output has no header line, so four keys give four rows and rows[i] belongs to keys[i].
    // The check also guards that indexing.
    ASSERT_EQ(rows.size(), 4U);
    // Must list the same keys in the same order as q.csv. The last has code and subcategory
    // swapped, so it finds nothing and exercises the explanation of a miss.
    const std::vector<std::vector<std::string>> keys = {
        {"12", "4567", "3", "C30", "Slab", "M3", "150MM"},
        {"12", "4567", "3", "C40", "Slab", "M3", "150MM"},
        {"-1", "5", "0", "N", "", "", ""},
        {"12", "3", "4567", "C30", "Slab", "M3", "150MM"}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::vector<std::string> get{"get", "--tag", "SMP", "--format", "json"};
      if (explain) get.emplace_back("--explain");
      get.emplace_back("--");
      get.insert(get.end(), keys[i].begin(), keys[i].end());
      const ToolRun run = run_tool(get);
      // Keys 0 and 2 give statuses 15 and 8; key 1 meets a deletion marker and key 3 finds
      // nothing, so both exit 1 although their rows are still printed.
      EXPECT_EQ(run.exit_status, i == 0 || i == 2 ? 0 : 1) << run.err;
      // Comparing the entire output shows that JSON mode prints the row alone, without the load
      // and call lines of the text form.
      EXPECT_EQ(run.out, rows[i] + "\n");
    }
  }
}

// A load that does not return 1 is an error: on standard error, naming
// the file, the call, and why (the file's own tag, the reason it could not
// be opened, ...), with nothing on standard output.
TEST(ToolGet, AFailedLoadSaysWhyOnStandardError) {
  CurrentScratchDir dir;
  write_get_fixture();
  ASSERT_TRUE(std::filesystem::create_directory("adir"));
  // A directory that bears the data file's name, so the path exists but cannot be read as a file.
  ASSERT_TRUE(std::filesystem::create_directory("adir/UCE.DAT"));
  ASSERT_TRUE(std::filesystem::create_directory("empty"));
  write_bytes("empty/UCE.DAT", "");
  ASSERT_TRUE(std::filesystem::create_directory("short"));
  // The explicit length keeps the zero byte and the M after it. Without it the string would end at
  // the zero and the file would have 3 bytes, not the 5 that the message reports.
  write_bytes("short/UCE.DAT", std::string("SMP\0M", 5));
  ASSERT_TRUE(std::filesystem::create_directory("bare"));
  write_rate_file("bare/UCE.DAT", {"SMP", "MET"}, {});
  ASSERT_TRUE(std::filesystem::create_directory("nozero"));
  // The only record is in category 3, so the records are read but a load with mode 1 finds no
  // category 0 and returns -3.
  write_rate_file("nozero/UCE.DAT", {"SMP", "MET"},
                  {rate_record(3, 0, 1, {"A"}, "x", "", NONE, NONE)});
  const struct {
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {{"--tag", "XYZ"},
       "UCE.DAT: load_unit_rate_data(\"XYZ\", 1, 0, 0) = -1: the file's tag is \"SMP\", not the "
       "expected tag"},
      {{"--tag", "SMP", "--metric", "0", "-q"},
       "UCE.DAT: load_unit_rate_data(\"SMP\", 0, 0, 0) = -2: the file's unit system is \"MET\" "
       "(metric 0 takes any other)"},
      {{"--tag", "SMP", "--dir", "no-such-dir"},
       "no-such-dir/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: cannot open: No such "
       "file or directory"},
      {{"--tag", "SMP", "--dir", "adir"},
       "adir/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: is a directory, not a file"},
      {{"--tag", "SMP", "--dir", "empty"},
       "empty/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: the file is empty"},
      {{"--tag", "SMP", "--dir", "short"},
       "short/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: the file ends before its "
       "8-byte header (5 bytes)"},
      {{"--tag", "SMP", "--dir", "bare"},
       "bare/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: no record after the header"},
      {{"--tag", "SMP", "--dir", "nozero", "--mode", "1"},
       "nozero/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 1, 0) = -3: mode 1 and no category 0 "
       "in the store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> arguments{"get"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // This key is found in the main fixture, so in the cases that use that file only the load can
    // be the reason for failure.
    for (const char* a : {"12", "4567", "3", "C30", "Slab", "M3", "150MM"}) arguments.push_back(a);
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    // ElementsAre with one element requires exactly one line of error. The case with -q shows that
    // quiet mode does not drop it.
    EXPECT_THAT(lines_of(run.err), ElementsAre("unitrate: " + c.error));
  }
}

#if defined(_WIN32)
// On Windows a UCE.DAT that another process holds without sharing reads
// cannot be opened either (the load's 0, with GetLastError 32): get says
// so rather than blaming a missing or short file.
TEST(ToolGet, AFileHeldWithoutSharingIsNamedAsSuch) {
  CurrentScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory("held"));
  write_rate_file("held/UCE.DAT", {"SMP", "MET"},
                  {rate_record(12, 3, 4567, {"C30", "Slab", "M3", "150MM"}, "Concrete", "C3045",
                               118.75F, NONE)});
  // The share mode 0 refuses any other open of the file while this handle lives, so the handle has
  // to stay open until the tool has finished.
  const HANDLE holder = CreateFileW(L"held\\UCE.DAT", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const ToolRun run = run_tool(
      {"get", "--tag", "SMP", "--dir", "held", "12", "4567", "3", "C30", "Slab", "M3", "150MM"});
  // Closed before the scratch directory goes out of scope, because Windows does not delete a file
  // that is held open without delete sharing.
  CloseHandle(holder);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(lines_of(run.err),
              ElementsAre("unitrate: held/UCE.DAT: load_unit_rate_data(\"SMP\", 1, 0, 0) = 0: "
                          "cannot open: held open by another process without sharing"));
}
#endif

// The key's integers are decimal, as the tables read them: CLI11 on its
// own takes 0x10 for 16 and 010 for 8.
TEST(ToolGet, KeyArgumentsAreDecimalAsTablesReadThem) {
  CurrentScratchDir dir;
  write_get_fixture();
  // The run with a plain 12 is the reference for the other spellings. Read as octal, 012 would be
  // 10, which has no record, so both the status and the output would differ.
  const ToolRun plain =
      run_tool({"get", "--tag", "SMP", "12", "4567", "3", "C30", "Slab", "M3", "150MM"});
  for (const char* category : {"012", "+12"}) {
    const ToolRun run =
        run_tool({"get", "--tag", "SMP", category, "4567", "3", "C30", "Slab", "M3", "150MM"});
    EXPECT_EQ(run.exit_status, plain.exit_status) << category;
    EXPECT_EQ(run.out, plain.out) << category;
  }
  // Each of these is a number in some other notation, and must be refused as a whole instead of
  // being read up to the first odd character.
  for (const char* category : {"0x10", "0b1", "1e1"}) {
    const ToolRun run =
        run_tool({"get", "--tag", "SMP", category, "4567", "3", "C30", "Slab", "M3", "150MM"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_THAT(run.err,
                HasSubstr("CATEGORY: \"" + std::string(category) + "\" is not an integer"));
  }
}

TEST(ToolGet, ExplainSaysWhyAfterTheLookup) {
  CurrentScratchDir dir;
  write_get_fixture();
  const ToolRun deleted = run_tool(
      {"get", "--explain", "--tag", "SMP", "12", "4567", "3", "C40", "Slab", "M3", "150MM"});
  EXPECT_EQ(deleted.exit_status, 1) << deleted.err;
  // Exactly three lines: the load, the call and the explanation. A deletion marker writes no
  // outputs, so no out_ line stands between them.
  EXPECT_THAT(lines_of(deleted.out),
              ElementsAre(StartsWith("load_unit_rate_data("), HasSubstr(") = -1: "),
                          StartsWith("explain: record 1, the first with these selectors, is a "
                                     "deletion marker")));
  // The trailing tab on the last selector is trimmed before the comparison, so the record still
  // matches; its status 15 is 8 + 4 + 2 + 1, all four outputs present.
  const ToolRun hit = run_tool(
      {"get", "--explain", "--tag", "SMP", "12", "4567", "3", "C30", "Slab", "M3", "150MM\t"});
  EXPECT_EQ(hit.exit_status, 0) << hit.err;
  EXPECT_EQ(lines_of(hit.out).back(), "explain: record 0 is found: status 15");
}

// Texts are shown in one form everywhere: a byte that is not UTF-8 as \xNN
// in the call, in the outputs and in the explanation alike.
TEST(ToolGet, ShowsTextsInOneForm) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"SMP", "MET"},
                  {rate_record(1, 0, 2, {"A\xe9"}, "caf\xe9", "", NONE, NONE)});
  // The first selector matches the stored text and shows the byte in an output; the second differs
  // in its letter and shows it in the explanation of the mismatch.
  for (const char* selector : {"A\xe9", "B\xe9"}) {
    const ToolRun run =
        run_tool({"get", "--explain", "--tag", "SMP", "1", "2", "0", selector, "", "", ""});
    SCOPED_TRACE(run.out);
    // Only the first letter is taken from the selector; the raw byte after it is expected as the
    // four characters \xe9.
    EXPECT_THAT(run.out, HasSubstr("get_unit_rate_data(1, 2, 0, \"" + std::string(selector, 1) +
                                   "\\xe9\", \"\", \"\", \"\") = "));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("\\udc")));
    if (selector[0] == 'A') {
      // The output text is padded with blanks to 28 bytes: the 4 bytes of the stored text and 24
      // spaces. The padding is counted in stored bytes, not in the longer escaped form.
      EXPECT_THAT(run.out, HasSubstr("out_text   \"caf\\xe9" + std::string(24, ' ') + "\"\n"));
    } else {
      EXPECT_THAT(run.out, HasSubstr("selector1 stored \"A\\xe9\", given \"B\\xe9\""));
    }
  }
}

// A lookup that finds nothing, but would with two of its integers swapped
// (a key written in a dump's order: category, subcategory, code).
TEST(ToolGet, SaysWhenSwappedKeyArgumentsWouldFindARecord) {
  CurrentScratchDir dir;
  write_get_fixture();
  const std::string hint =
      "swapping code and subcategory finds a record: category 12, code 4567, subcategory 3 gives "
      "15 (the arguments come in the order category, code, subcategory)";
  // Read in get's order this is code 3 and subcategory 4567, which no record has; exchanging the
  // two gives the key of record 0.
  const std::vector<std::string> key = {"12", "3", "4567", "C30", "Slab", "M3", "150MM"};
  std::vector<std::string> plain{"get", "--tag", "SMP", "--"};
  plain.insert(plain.end(), key.begin(), key.end());
  ToolRun run = run_tool(plain);
  EXPECT_EQ(run.exit_status, 1);
  // The hint changes neither the result nor the exit status. It is the last line in both forms,
  // and only its prefix depends on --explain.
  EXPECT_EQ(lines_of(run.out).back(), "hint: " + hint);
  std::vector<std::string> explained{"get", "--explain", "--tag", "SMP", "--"};
  explained.insert(explained.end(), key.begin(), key.end());
  run = run_tool(explained);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(lines_of(run.out).back(), "explain: " + hint);
  // No hint where no swap finds anything.
  run = run_tool({"get", "--tag", "SMP", "12", "4567", "3", "C99", "", "", ""});
  // The integers are in the right order here and C99 is stored in no record, so no exchange of
  // integers can produce a match.
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("swapping")));
}

}  // namespace
}  // namespace unitrate::testing
