// unitrate build: what it writes, and what it refuses to write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include <string>
#include <vector>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Columns in an order of their own, label2 and value2 left out, CRLF line
// ends, a byte order mark, quoting of every kind, blanks around texts and
// numbers, texts that fill their field up to the NUL, a byte that is not
// UTF-8, and reals that need their special forms.
const std::string QUOTING_CSV =
    "\xEF\xBB\xBF"
    "code,category,subcategory,selector1,selector2,selector3,selector4,label1,result_text,"
    "result_code,value1,status\r\n"
    "4567,12,3,C30,\"slab, ground \"\"bearing\"\"\",M3,150MM,\"two\nlines\",Concrete placed,"
    "C3045,118.75,14\r\n"
    "1, 0 ,0,  A\t,caf\xC3\xA9 \xFF,HR,DAY,,123456789012345678901234567X,12345,-0,\r\n"
    "-5,-1,12,B,,,,,,,nan:0x7fc00001,\r\n"
    "99999999,7,1,S,,,,,,,\" inf \",\r\n";

// These are the records QUOTING_CSV must give, in the order of its rows. A field whose column is
// left out or whose cell is blank is not set here, so the test relies on the defaults of
// RateFileRecord being what build writes for it. Keys count too: the second row's " 0 " and "0"
// are category and subcategory 0, which b leaves at their defaults. The 14 in the first row's
// status column sets nothing in a.
std::vector<RateFileRecord> quoting_csv_records() {
  RateFileRecord a;
  a.code = 4567;
  a.category = 12;
  a.subcategory = 3;
  a.selector1 = "C30";
  // Inside quotes a comma is text and a doubled quote stands for one, so the cell comes out as 22
  // bytes with a single quote on each side of the last word.
  a.selector2 = "slab, ground \"bearing\"";
  a.selector3 = "M3";
  a.selector4 = "150MM";
  // A line break inside quotes belongs to the text: the row goes on over the next physical line
  // instead of ending there.
  a.label1 = "two\nlines";
  a.result_text = "Concrete placed";
  a.result_code = "C3045";
  a.value1 = 118.75F;
  RateFileRecord b;
  b.code = 1;
  // The cell holds two blanks, A and a tab. What surrounds a text is dropped, while the blank
  // inside selector2 below stays.
  b.selector1 = "A";
  b.selector2 = "caf\xC3\xA9 \xFF";
  b.selector3 = "HR";
  b.selector4 = "DAY";
  // 27 digits and an X make 28 bytes, the most that result_text takes; BAD_INPUTS has the text of
  // 29 bytes that is refused.
  b.result_text = "123456789012345678901234567X";
  b.result_code = "12345";
  // Compares equal to 0.0F, so a lost minus sign shows up in the sign bit alone, which the byte
  // comparison of the files sees.
  b.value1 = -0.0F;
  RateFileRecord c;
  c.code = -5;
  c.category = -1;
  c.subcategory = 12;
  c.selector1 = "B";
  // Made from its bits because the payload matters: a reader that turned the cell into a plain
  // quiet NaN would give 0x7fc00000 and lose the last bit.
  c.value1 = float_from_bits(0x7fc00001);
  RateFileRecord d;
  d.code = 99'999'999;
  d.category = 7;
  d.subcategory = 1;
  d.selector1 = "S";
  // Positive infinity. The blanks of this cell lie inside its quotes, so a number has to be
  // trimmed after unquoting, not before.
  d.value1 = float_from_bits(0x7f800000);
  return {a, b, c, d};
}

TEST(ToolBuild, WritesTheRecordsOfTheTableByteForByte) {
  // Makes the scratch directory the current one, so the relative names below, in the tool's
  // arguments too, refer to files in it. It has to be in place before the first file is written.
  CurrentScratchDir dir;
  write_bytes("rates.csv", QUOTING_CSV);
  // The tag " AB " is 4 bytes long, one more than the 3 that --tag allows, yet it must be accepted
  // and written as AB: trimming comes before the length check.
  const ToolRun run =
      run_tool({"build", "rates.csv", "-o", "UCE.DAT", "--tag", " AB ", "--units", "TXT"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Comparing bytes is stricter than comparing fields: with == the NaN in the third record would
  // differ from itself, and -0 would pass for 0.
  EXPECT_EQ(read_bytes("UCE.DAT"), encode_rate_file({"AB", "TXT"}, quoting_csv_records()));
}

TEST(ToolBuild, UnitsDefaultToMetric) {
  CurrentScratchDir dir;
  // Just the three key columns are named, so this also pins down what a record holds for every
  // column a table leaves out: the defaults of RateFileRecord.
  write_bytes("rates.csv", "category,subcategory,code\n1,2,3\n");
  ASSERT_EQ(run_tool({"build", "rates.csv", "-o", "UCE.DAT", "--tag", "T"}).exit_status, 0);
  RateFileRecord record;
  record.category = 1;
  record.subcategory = 2;
  record.code = 3;
  EXPECT_EQ(read_bytes("UCE.DAT"), encode_rate_file({"T", "MET"}, {{record}}));
}

// build -> dump -> build gives the same file, through CSV and through JSON
// Lines, for a table that uses every escape and special value.
TEST(ToolBuild, RoundTripThroughDumpGivesAnIdenticalFile) {
  CurrentScratchDir dir;
  write_bytes("rates.csv", QUOTING_CSV);
  ASSERT_EQ(run_tool({"build", "rates.csv", "-o", "first.dat", "--tag", "AB", "--units", "TXT"})
                .exit_status,
            0);
  const std::string first = read_bytes("first.dat");
  for (const std::string format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const ToolRun dump = run_tool({"dump", "first.dat", "--format", format});
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    // This build gets no --format, so the file name's ending has to tell it how to read the table.
    const std::string table = format == "csv" ? "dumped.csv" : "dumped.jsonl";
    write_bytes(table, dump.out);
    const ToolRun build =
        run_tool({"build", table, "-o", "second.dat", "--tag", "AB", "--units", "TXT"});
    // Must stop the test on failure: in the JSON pass second.dat still holds the result of the CSV
    // pass, and the comparison below would succeed on that old file.
    ASSERT_EQ(build.exit_status, 0) << build.err;
    // For JSON this includes the \xFF in selector2. The JSON reader refuses raw bytes that are not
    // UTF-8, so the dump has to carry that byte in an escaped form that build turns back.
    EXPECT_EQ(read_bytes("second.dat"), first);
  }
}

// A dump's header line gives the rebuilt file its tag and unit system
// when no option does, in both formats; an option that says the same is
// fine, one that disagrees is refused, naming both, and writes nothing.
TEST(ToolBuild, TakesTheHeaderFromTheTablesHeaderLine) {
  CurrentScratchDir dir;
  write_bytes("rates.csv", "category,subcategory,code\n1,2,3\n");
  // IMP rather than MET, since MET is what build falls back on: a header line that was ignored
  // would otherwise go unnoticed when no option is given.
  ASSERT_EQ(run_tool({"build", "rates.csv", "-o", "first.dat", "--tag", "SMP", "--units", "IMP"})
                .exit_status,
            0);
  const std::string first = read_bytes("first.dat");
  for (const std::string table : {"dumped.csv", "dumped.jsonl"}) {
    SCOPED_TRACE(table);
    const ToolRun dump =
        run_tool({"dump", "first.dat", "--format", table.ends_with(".csv") ? "csv" : "json"});
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    write_bytes(table, dump.out);
    // The first entry, no options at all, spells out its type because the loop deduces the element
    // type from it; bare braces would give it none. The blank in " IMP" shows that an option is
    // trimmed before it is compared with the table's value.
    for (const std::vector<std::string>& agreeing :
         {std::vector<std::string>{}, {"--tag", "SMP"}, {"--units", " IMP"}}) {
      std::vector<std::string> arguments = {"build", table, "-o", "second.dat"};
      arguments.insert(arguments.end(), agreeing.begin(), agreeing.end());
      const ToolRun build = run_tool(arguments);
      ASSERT_EQ(build.exit_status, 0) << build.err;
      // Units other than MET bring no warning by themselves: IMP passes silently here, while the
      // "met" of the next test is reported.
      EXPECT_EQ(build.err, "");
      EXPECT_EQ(read_bytes("second.dat"), first);
    }
    // The agreeing builds have just written this file. Unless it goes, the check below that a
    // refused build writes nothing could not succeed.
    std::filesystem::remove("second.dat");
    const struct {
      std::vector<std::string> option;
      std::string message;
    } disagreeing[] = {
        {{"--tag", "XYZ"}, "the table's dataset_tag is \"SMP\", --tag says \"XYZ\""},
        {{"--units", "MET"}, "the table's unit_system is \"IMP\", --units says \"MET\""},
    };
    for (const auto& c : disagreeing) {
      std::vector<std::string> arguments = {"build", table, "-o", "second.dat"};
      arguments.insert(arguments.end(), c.option.begin(), c.option.end());
      const ToolRun build = run_tool(arguments);
      EXPECT_EQ(build.exit_status, 2);
      // The place is 1:1 in both formats, as the header line comes first in the table. The message
      // is compared whole, so any change to its wording has to be made here too.
      EXPECT_EQ(build.err, "unitrate: " + table + ":1:1: " + c.message +
                               ": leave the option out to keep the table's, or remove the "
                               "table's header line to write another\n");
      EXPECT_FALSE(std::filesystem::exists("second.dat"));
    }
  }
}

// What build makes of tables with nothing or no records in them, the same
// in both formats: no tag from anywhere and an input with nothing in it
// are errors; a table of a header alone builds a file of the header, with
// a warning.
TEST(ToolBuild, EmptyTablesAndTablesWithoutRecords) {
  CurrentScratchDir dir;
  const struct {
    std::string name;
    std::string table;
    std::vector<std::string> options;
    int exit_status;
    // The whole of the error output between the "unitrate: " prefix and the final line end, which
    // the loop adds. Warnings arrive there as well, so cases with exit status 0 have a text too.
    std::string err;
  } cases[] = {
      {"empty.csv", "", {"--tag", "A"}, 2, "empty.csv:1:1: no header row naming the columns"},
      {"empty.jsonl",
       "\n",
       {"--tag", "A"},
       2,
       "empty.jsonl: the table is empty: no header line and no records"},
      {"columns.csv",
       "category,subcategory,code\n",
       {"--tag", "A"},
       0,
       "columns.csv: warning: the table has no records; out.dat holds the header alone"},
      {"header.jsonl",
       "{\"dataset_tag\":\"A\",\"unit_system\":\"MET\"}\n",
       {},
       0,
       "header.jsonl: warning: the table has no records; out.dat holds the header alone"},
      {"untagged.csv",
       "category,subcategory,code\n1,2,3\n",
       {},
       2,
       "untagged.csv: no dataset tag: the table has no header line naming one (give --tag)"},
      {"lower.csv",
       "category,subcategory,code\n1,2,3\n",
       {"--tag", "A", "--units", "met"},
       0,
       "warning: the unit system \"met\" is not MET (in capitals), so the file is not marked "
       "metric: a load that asks for metric values refuses it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(c.name, c.table);
    // Clears the output of the case before, so that a file found afterwards was written by this
    // one. When there is none, as in the first pass, remove just returns false.
    std::filesystem::remove("out.dat");
    std::vector<std::string> arguments = {"build", c.name, "-o", "out.dat"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.err, "unitrate: " + c.err + "\n");
    // A warning does not hold the file back: it exists exactly when the exit status is 0.
    EXPECT_EQ(std::filesystem::exists("out.dat"), c.exit_status == 0);
  }
  // Reads what the last case left, so it depends on lower.csv staying last: an 8-byte header and
  // one record of 153 bytes, 161 in all. After columns.csv or header.jsonl the file would hold the
  // header alone.
  EXPECT_EQ(read_bytes("out.dat").size(), 8U + 153U);
}

// A file that other software wrote, with NUL and blank padding, inner
// tabs, control characters and NaN payloads, loads to the same store
// after a dump and a build: the same fields read back, records in order.
TEST(ToolBuild, DumpOfAForeignFileBuildsToTheSameRecords) {
  CurrentScratchDir dir;
  // Bit patterns again where a literal would not do: value1 is a quiet NaN with its sign bit set,
  // value2 the smallest positive subnormal float.
  RateFileRecord odd = rate_record(3, 0, 7, {" X ", "a\tb", "\x01\x7f", "\x80\x81"}, "r\r\n", "",
                                   float_from_bits(0xffc00000), float_from_bits(0x00000001));
  odd.label1 = "  padded with blanks     ";
  // Both records have the key category 3, subcategory 0, code 7, so swapping them would change the
  // dump though the set of keys stays the same. The header fields are padded too, one with a tab
  // behind, one with a blank in front.
  write_rate_file(UNITRATE_FILE_NAME, {"Q\t", " MET"},
                  {odd, rate_record(3, 0, 7, {}, "DELETE", "", -999.0F, 1.0F)});
  for (const std::string format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const ToolRun first = run_tool({"dump", "UCE.DAT", "--format", format});
    ASSERT_EQ(first.exit_status, 0) << first.err;
    write_bytes("table", first.out);
    // The name "table" has no ending to go by, hence --format. The tag Q has to agree with the
    // file's "Q\t", as an option that disagrees with the table's header line is refused.
    ASSERT_EQ(run_tool({"build", "table", "--format", format, "-o", "rebuilt.dat", "--tag", "Q"})
                  .exit_status,
              0);
    const ToolRun second = run_tool({"dump", "rebuilt.dat", "--format", format});
    // Dumps are compared, not files: the foreign padding need not come back byte for byte, as long
    // as the fields read the same.
    EXPECT_EQ(second.out, first.out);
  }
}

struct BadInput {
  // Also becomes the test's name, with each character other than a letter or digit turned into an
  // underscore, so names must still differ after that.
  const char* name;
  const char* file;
  // A std::string, not a pointer, because one case has a NUL in the middle of its content, where a
  // C string would end.
  std::string content;
  // Lines and columns count from 1. A bad value is placed at its start: in "1,0,1,ABCD,," the
  // fields begin at columns 1, 3, 5 and 7, so ABCD is at 2:7. A single bad character is placed at
  // itself, as the quote in A"B at 2:8.
  const char* place;    // FILE:LINE:COLUMN
  const char* message;  // part of the message
};

const std::string BAD_INPUT_HEAD = "category,subcategory,code,selector1,result_text,value1\n";

const BadInput BAD_INPUTS[] = {
    {"text too long", "t.csv", BAD_INPUT_HEAD + "1,0,1,ABCD,,\n", "t.csv:2:7",
     "selector1: text of 4 bytes does not fit (at most 3)"},
    {"result text of 29 bytes", "t.csv",
     BAD_INPUT_HEAD + "1,0,1,A,12345678901234567890123456789,\n", "t.csv:2:9",
     "result_text: text of 29 bytes does not fit (at most 28)"},
    {"text with a NUL", "t.csv", BAD_INPUT_HEAD + "1,0,1,A" + std::string(1, '\0') + "B,,\n",
     "t.csv:2:7", "NUL"},
    {"value not a number", "t.csv", BAD_INPUT_HEAD + "1,0,1,A,,12.5x\n", "t.csv:2:10",
     "is not a number"},
    {"value beyond a float", "t.csv", BAD_INPUT_HEAD + "1,0,1,A,,1e39\n", "t.csv:2:10",
     "does not fit a float"},
    {"word that is no value", "t.csv", BAD_INPUT_HEAD + "1,0,1,A,,infinity\n", "t.csv:2:10",
     "is not a number"},
    {"bad NaN pattern", "t.csv", BAD_INPUT_HEAD + "1,0,1,A,,nan:0x7f800000\n", "t.csv:2:10",
     "not a NaN bit pattern"},
    {"code beyond int32", "t.csv", BAD_INPUT_HEAD + "1,0,2147483648,A,,\n", "t.csv:2:5",
     "code: \"2147483648\" does not fit an int32"},
    {"category not an integer", "t.csv", BAD_INPUT_HEAD + "1.5,0,1,A,,\n", "t.csv:2:1",
     "is not an integer"},
    {"blank category", "t.csv", BAD_INPUT_HEAD + " ,0,1,A,,\n", "t.csv:2:1", "category: missing"},
    {"unknown column", "t.csv", "category,subcategory,code,colour\n", "t.csv:1:27",
     "unknown column \"colour\""},
    {"unknown column holding a line break", "t.csv", "category,subcategory,code,\"a\nb\"\n",
     "t.csv:1:27", "unknown column \"a\\nb\""},
    {"repeated column", "t.csv", "category,subcategory,code,label1,label1\n", "t.csv:1:34",
     "repeated column \"label1\""},
    {"missing key column", "t.csv", "category,subcategory,label1\n1,2,x\n", "t.csv:1:1",
     "no column code"},
    {"too many fields", "t.csv", BAD_INPUT_HEAD + "1,0,1,A,,,9\n", "t.csv:2:11",
     "row has 7 fields, the header names 6"},
    {"too few fields", "t.csv", BAD_INPUT_HEAD + "1,0,1,A\n", "t.csv:2:7",
     "row has 4 fields, the header names 6"},
    {"quote inside an unquoted field", "t.csv", BAD_INPUT_HEAD + "1,0,1,A\"B,,\n", "t.csv:2:8",
     "quote inside an unquoted field"},
    {"text after a closing quote", "t.csv", BAD_INPUT_HEAD + "1,0,1,\"A\"B,,\n", "t.csv:2:10",
     "text after a closing quote"},
    {"quoted field left open", "t.csv", BAD_INPUT_HEAD + "1,0,1,\"A,,\n", "t.csv:2:7",
     "quoted field is not closed"},
    {"line count after a line break in quotes", "t.csv",
     BAD_INPUT_HEAD + "1,0,1,A,\"x\ny\",\n2,0,1,ABCD,,\n", "t.csv:4:7", "selector1"},
    {"no header row", "t.csv", "", "t.csv:1:1", "no header row"},
    {"json unknown key", "t.jsonl",
     "{\"category\":1,\"subcategory\":0,\"code\":1,\"colour\":\"x\"}\n", "t.jsonl:1:40",
     "unknown key \"colour\""},
    {"json repeated key", "t.jsonl",
     "{\"category\":1,\"category\":2,\"subcategory\":0,\"code\":1}\n", "t.jsonl:1:15",
     "repeated key \"category\""},
    {"json missing key", "t.jsonl", "{\"category\":1,\"subcategory\":0}\n", "t.jsonl:1:1",
     "code: missing"},
    {"json raw bytes not UTF-8", "t.jsonl",
     "{\"category\":1,\"subcategory\":0,\"code\":1,\"label1\":\"a\xFF\"}\n", "t.jsonl:1:51",
     "not UTF-8"},
    {"json lone surrogate", "t.jsonl",
     "{\"category\":1,\"subcategory\":0,\"code\":1,\"label1\":\"\\ud800\"}\n", "t.jsonl:1:50",
     "lone surrogate"},
    {"json string that holds no integer", "t.jsonl",
     "{\"category\":\"0x10\",\"subcategory\":0,\"code\":1}\n", "t.jsonl:1:13",
     "category: \"0x10\" is not an integer"},
    {"json number for a text", "t.jsonl",
     "{\"category\":1,\"subcategory\":0,\"code\":1,\"label1\":5}\n", "t.jsonl:1:49",
     "label1: expected a string"},
    {"json true", "t.jsonl", "{\"category\":true}\n", "t.jsonl:1:13",
     "expected a string, a number or null"},
    {"json malformed number", "t.jsonl", "{\"category\":01}\n", "t.jsonl:1:14",
     "expected ',' or '}'"},
    {"json text after the object", "t.jsonl", "{\"category\":1,\"subcategory\":0,\"code\":1} x\n",
     "t.jsonl:1:41", "text after the end of the object"},
    {"json header object not first", "t.jsonl",
     "{\"category\":1,\"subcategory\":0,\"code\":1}\n{\"dataset_tag\":\"A\"}\n", "t.jsonl:2:1",
     "header object must be the first line"},
};

// GoogleTest finds this through the argument's namespace, so it must stay beside BadInput. Without
// it a parameter would be printed as the raw bytes of the struct, pointers included.
void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }

class ToolBuildRejects : public ::testing::TestWithParam<BadInput> {};

// Each error names its place, exits 2, and leaves the existing output and
// the directory exactly as they were.
TEST_P(ToolBuildRejects, WithItsPlaceAndWritesNothing) {
  const BadInput& bad = GetParam();
  CurrentScratchDir dir;
  write_bytes(bad.file, bad.content);
  write_bytes("UCE.DAT", "previous content");
  // Taken after both files are written, so that the comparison at the end shows any additional
  // file, such as a temporary one left beside the output.
  const std::vector<std::string> before = directory_names();

  const ToolRun run = run_tool({"build", bad.file, "-o", "UCE.DAT", "--tag", "T"});
  EXPECT_EQ(run.exit_status, 2);
  const std::vector<std::string> lines = lines_of(run.err);
  // One line even for the column name that holds a line break: the message shows it as \n,
  // escaped.
  ASSERT_EQ(lines.size(), 1U) << run.err;
  // The colon and blank after the place are needed: without them an expected t.csv:2:1 would also
  // match an error at t.csv:2:10.
  EXPECT_THAT(lines[0], StartsWith(std::string("unitrate: ") + bad.place + ": "));
  EXPECT_THAT(lines[0], HasSubstr(bad.message));
  EXPECT_EQ(read_bytes("UCE.DAT"), "previous content");
  EXPECT_EQ(directory_names(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolBuildRejects, ::testing::ValuesIn(BAD_INPUTS),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             // GoogleTest takes letters, digits and underscores in these names:
                             // "json true" becomes json_true. The cast is there because isalnum is
                             // undefined for a negative char.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(ToolBuild, RejectsBadOptionsAndMissingFilesWithoutWriting) {
  CurrentScratchDir dir;
  write_bytes("rates.csv", "category,subcategory,code\n1,2,3\n");
  // Gives the last case an output path that exists but is a directory.
  std::filesystem::create_directory("sub");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"build", "rates.csv", "-o", "UCE.DAT", "--tag", "ABCD"},
       "unitrate: --tag: \"ABCD\" is longer than 3 bytes"},
      {{"build", "rates.csv", "-o", "UCE.DAT", "--tag", "A", "--units", "METR"},
       "unitrate: --units: \"METR\" is longer than 3 bytes"},
      {{"build", "missing.csv", "-o", "UCE.DAT", "--tag", "A"},
       "unitrate: missing.csv: cannot open: No such file or directory"},
      {{"build", "rates.csv", "-o", "no/such/dir/UCE.DAT", "--tag", "A"},
       "unitrate: no/such/dir/UCE.DAT: cannot create a temporary file beside it"},
      {{"build", "rates.csv", "-o", "sub", "--tag", "A"},
       "unitrate: sub: is a directory, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = run_tool(c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    // Compares the start alone, so a message may go on after the part given; the next check still
    // holds it to a single line.
    EXPECT_THAT(run.err, StartsWith(c.message));
    EXPECT_EQ(lines_of(run.err).size(), 1U);
  }
  // The input and the directory made above are all that may be there: no output and no temporary
  // file. The second check looks inside sub, where one could have been left as well.
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"rates.csv", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

// Replacing a file keeps its permissions, a read-only file's too: the
// new file takes the old one's name whatever its mode, as rename does (on
// Windows the read-only attribute is the one permission there is).
TEST(ToolBuild, ReplacingKeepsTheFilesPermissions) {
  namespace fs = std::filesystem;
  CurrentScratchDir dir;
  write_bytes("rates.csv", "category,subcategory,code\n1,2,3\n");
  for (const fs::perms mode : {fs::perms(0640), fs::perms(0444)}) {
    // Shown in decimal in a failure message: 0640 appears as 416 and 0444 as 292.
    SCOPED_TRACE(static_cast<int>(mode));
    write_bytes("UCE.DAT", "old");
    fs::permissions("UCE.DAT", mode);
    // Read back instead of using mode itself, as a file system may not store every bit asked for;
    // what counts is that build changes nothing.
    const fs::perms before = fs::status("UCE.DAT").permissions();
    const ToolRun run = run_tool({"build", "rates.csv", "-o", "UCE.DAT", "--tag", "A"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // 161 bytes instead of the 3 of "old": the file really was replaced, so the permissions
    // checked next are those of the new one.
    EXPECT_EQ(read_bytes("UCE.DAT").size(), 8U + 153U);
    EXPECT_EQ(fs::status("UCE.DAT").permissions(), before);
    // Makes the file writable again, so that write_bytes could overwrite it in a further pass and
    // a read-only file does not get in the way when the directory is removed.
    fs::permissions("UCE.DAT", fs::perms::owner_write, fs::perm_options::add);
  }
  // The comparison depends on order: capitals sort before small letters by byte value, so UCE.DAT
  // comes first.
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "rates.csv"}));
}

}  // namespace
}  // namespace unitrate::testing
