// The command line itself: help, version, usage errors, and the
// conventions every command shares (-q, --metric, - for standard input).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"
#include "unitrate.h"

namespace unitrate::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(ToolCommandLine, HelpNamesEveryCommandAndTheEscape) {
  ToolRun run = run_tool({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  for (const char* command : {"build", "dump", "check", "stats", "get", "query", "help"}) {
    EXPECT_THAT(run.out, HasSubstr(command));
  }
  // The escape is the object form that JSON output uses for text that is not UTF-8; the byte ff in
  // the example makes it necessary. Finding it in the help keeps the form documented where a user
  // of dump would look.
  run = run_tool({"dump", "--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_THAT(run.out, HasSubstr("{\"hex\":\"636166ff\"}"));
}

// The top-level help's exit status 1 names every command that gives it,
// as the command's own help says.
TEST(ToolCommandLine, HelpsExitStatusOneNamesEveryCommandThatGivesIt) {
  // Takes the help from "Exit status:" to its end, or an empty string when it has no such part.
  // Anything printed after that heading is included.
  const auto exit_status_text = [](const std::string& help) {
    const std::size_t at = help.find("Exit status:");
    return at == std::string::npos ? std::string() : help.substr(at);
  };
  const std::string top = exit_status_text(run_tool({"--help"}).out);
  // Keeps what stands before the entry for status 2, so a command named only under 2 does not
  // count as named under 1. Without a "; 2 " the whole text is kept, because substr accepts npos
  // as its length.
  const std::string ones = top.substr(0, top.find("; 2 "));
  for (const char* command : {"build", "dump", "check", "stats", "get", "query", "diff"}) {
    SCOPED_TRACE(command);
    const std::string own = exit_status_text(run_tool({command, "--help"}).out);
    // A command whose text equals the top-level one says nothing of its own to compare.
    if (own == top) continue;  // no exit status of its own
    // An entry for status 1 follows a comma or a semicolon in the command's own list, so both
    // forms are looked for.
    const bool gives_one =
        own.find(", 1 ") != std::string::npos || own.find("; 1 ") != std::string::npos;
    // The comparison works both ways: a command that gives 1 must be named, and one that does not
    // must be absent. The match is on plain text, so wording before "; 2 " that happens to contain
    // a command's name counts as naming it.
    EXPECT_EQ(ones.find(command) != std::string::npos, gives_one) << ones;
  }
}

TEST(ToolCommandLine, VersionUnderBothNames) {
  for (const char* flag : {"-V", "--version"}) {
    const ToolRun run = run_tool({flag});
    EXPECT_EQ(run.exit_status, 0);
    // UNITRATE_VERSION is a string literal joined to its neighbours by the compiler, so the
    // expected line follows the build's version without an edit here.
    EXPECT_EQ(run.out, "unitrate " UNITRATE_VERSION "\n");
  }
}

// `help` is the tool's --help, `help COMMAND` that command's --help.
TEST(ToolCommandLine, HelpCommandShowsTheSameAsHelpOptions) {
  const ToolRun all = run_tool({"help"});
  EXPECT_EQ(all.exit_status, 0);
  // Comparing the two outputs, rather than fixed text, lets the help be reworded freely as long as
  // both ways of asking for it agree.
  EXPECT_EQ(all.out, run_tool({"--help"}).out);
  for (const char* command : {"build", "dump", "check", "stats", "get", "query", "help"}) {
    SCOPED_TRACE(command);
    const ToolRun one = run_tool({"help", command});
    EXPECT_EQ(one.exit_status, 0) << one.err;
    // This guards against both forms showing the same wrong page, such as the top-level help,
    // which the equality below would accept.
    EXPECT_THAT(one.out, HasSubstr(std::string("Usage: unitrate ") + command));
    EXPECT_EQ(one.out, run_tool({command, "--help"}).out);
  }
}

// Swapped or missing letters bring a suggestion, while "frobnicate" is close to no command and
// gets only the pointer to the help. After help, the wrong word is the operand, so 'bulid' is
// named and not help itself. With no arguments there is nothing to name, so the commands are
// listed.
TEST(ToolCommandLine, UnknownCommandsAreNamedWithASuggestion) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"bulid", "x.csv"},
       "unitrate: 'bulid' is not a unitrate command; did you mean 'build'? (see unitrate help)"},
      {{"dmup"}, "unitrate: 'dmup' is not a unitrate command; did you mean 'dump'?"},
      {{"chek", "UCE.DAT"}, "unitrate: 'chek' is not a unitrate command; did you mean 'check'?"},
      {{"ge"}, "unitrate: 'ge' is not a unitrate command; did you mean 'get'?"},
      {{"qeury", "UCE.DAT"}, "unitrate: 'qeury' is not a unitrate command; did you mean 'query'?"},
      {{"hepl"}, "unitrate: 'hepl' is not a unitrate command; did you mean 'help'?"},
      {{"help", "bulid"}, "unitrate: 'bulid' is not a unitrate command; did you mean 'build'?"},
      {{"frobnicate"}, "unitrate: 'frobnicate' is not a unitrate command (see unitrate help)"},
      {{}, "unitrate: a command is required: build, dump, check, stats, diff, get, query, help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = run_tool(c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    // Only the beginning is compared, since several of the expected messages leave out the closing
    // pointer to the help. The line count below makes sure nothing else follows on further lines.
    EXPECT_THAT(run.err, StartsWith(c.message));
    EXPECT_EQ(lines_of(run.err).size(), 1U) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Every wrong argument is one line that says what is wrong, what is
// accepted, and which help to read; nothing of the parser's own words.
TEST(ToolCommandLine, UsageErrorsSayWhatIsWrongAndWhatIsAccepted) {
  // The scratch directory stays empty, so files such as UCE.DAT do not exist. The messages are
  // still about the arguments, which shows that these are checked before any file is opened. The
  // get cases also fix the order of its operands: after "1" and "2" the missing one is
  // SUBCATEGORY, so the order is category, code, subcategory. 99999999999 is an integer but above
  // 2147483647, hence a message different from the one for "x".
  CurrentScratchDir dir;
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"build", "rates.csv"},
       "build: no --output given: the rate file to write (- for standard output) (see unitrate "
       "help build)"},
      {{"build", "x.csv", "-o", "y", "--tag", "T", "--max-errors", "0"},
       "--max-errors: \"0\" is not a whole number from 1 on (see unitrate help build)"},
      {{"dump"},
       "dump: no FILE given: the rate file (- for standard input) (see unitrate help dump)"},
      {{"dump", "UCE.DAT", "--format", "xml"},
       "--format: \"xml\" is not one of csv or json (see unitrate help dump)"},
      {{"dump", "--formt", "json", "F"},
       "'--formt' is not an option of dump; did you mean '--format'? (see unitrate help dump)"},
      {{"dump", "UCE.DAT", "--category", "x"},
       "--category: \"x\" is not an integer (see unitrate help dump)"},
      {{"dump", "UCE.DAT", "--grep"},
       "--grep: no value given: only records with a text that this regular expression (RE2) "
       "matches a part of (see unitrate help dump)"},
      {{"check", "UCE.DAT", "--severity", "warn"},
       "--severity: \"warn\" is not one of error, note or warning (see unitrate help check)"},
      {{"get", "--output", "x"}, "'--output' is not an option of get (see unitrate help get)"},
      {{"get", "--format", "yaml"},
       "--format: \"yaml\" is not one of text or json (see unitrate help get)"},
      {{"get", "--tag", "A", "1", "2"}, "get: no SUBCATEGORY given (see unitrate help get)"},
      {{"get", "--tag", "A", "x", "1", "0", "A", "B", "C", "D"},
       "CATEGORY: \"x\" is not an integer (see unitrate help get)"},
      {{"get", "--tag", "A", "1", "99999999999", "0", "A", "B", "C", "D"},
       "CODE: \"99999999999\" does not fit an int32 (see unitrate help get)"},
      {{"query", "UCE.DAT"}, "query: no --tag given: the expected tag (see unitrate help query)"},
      {{"stats", "UCE.DAT", "extra"},
       "stats: unexpected argument 'extra'; stats takes FILE and options (see unitrate help "
       "stats)"},
      {{"diff", "old.dat"},
       "diff: no NEW given: the rate file as it is now (- for standard input) (see unitrate help "
       "diff)"},
      {{"--verbose", "dump"}, "'--verbose' is not a unitrate option (see unitrate help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ToolRun run = run_tool(c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    // The whole of standard error is compared, so an extra line or a changed pointer to the help
    // fails the case.
    EXPECT_EQ(run.err, "unitrate: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// What looks like an option but is a value passes: negative numbers, "-",
// a value after its option, --name=value, short flags together, and
// anything after --.
TEST(ToolCommandLine, ValuesThatLookLikeOptionsAreTakenAsValues) {
  CurrentScratchDir dir;
  // The second record is built from values that begin with a dash: category -5, selector "-x", and
  // a deletion marker, whose status is -1. The filters below can therefore select a real record.
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(0, 0, 1, {"A"}, "T", "", 1, NONE),
                   rate_record(-5, 0, 1, {"-x"}, "DELETE", "", NONE, NONE)});
  // In "-qo" the last letter takes the next argument as its value, so out.csv is the output file.
  // The first get looks for selector "A" in category -5 and misses; the second, after "--", names
  // the selector "-x" that the record has.
  const std::vector<std::vector<std::string>> cases = {
      {"dump", "UCE.DAT", "--status", "-1"},
      {"dump", "UCE.DAT", "--status=-1", "-q"},
      {"dump", "UCE.DAT", "--category", "-5", "--selector1", "-x"},
      {"dump", "-", "-qo", "out.csv"},
      {"get", "--tag", "TAG", "-5", "1", "0", "A", "", "", ""},
      {"get", "--tag", "TAG", "--", "-5", "1", "0", "-x", "", "", ""},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    RunSetup setup;
    // The input is there for the case that dumps "-"; the others name a file or, as get does, read
    // UCE.DAT from the current directory.
    setup.input = read_bytes(UNITRATE_FILE_NAME);
    const ToolRun run = run_tool(arguments, setup);
    // Status 2 is what a usage error gives. The cases need not end in 0, because a lookup that
    // misses or finds a deletion marker is a correct run too; the test asks only that the
    // arguments were accepted.
    EXPECT_NE(run.exit_status, 2) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// check and get take the same values for --metric: 0 and 1, nothing else.
TEST(ToolCommandLine, MetricTakesTheSameValuesEverywhere) {
  CurrentScratchDir dir;
  write_rate_file(UNITRATE_FILE_NAME, {"TAG", "MET"},
                  {rate_record(0, 0, 1, {"A", "B", "C", "D"}, "T", "", 1, NONE)});
  // The values after the tag match the record below category 0, code 1, subcategory 0 with all
  // four selectors, so a correct --metric lets get find it and end with 0.
  const std::vector<std::string> get = {"get", "--tag", "TAG", "0", "1", "0", "A", "B", "C", "D"};
  const std::vector<std::string> check = {"check", "UCE.DAT"};
  for (const auto& command : {get, check}) {
    SCOPED_TRACE(command.front());
    for (const char* metric : {"2", "-1", "x"}) {
      // A fresh copy is needed for each value; adding to the command itself would leave the
      // earlier --metric in place.
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"--metric", metric});
      const ToolRun run = run_tool(arguments);
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_THAT(run.err, StartsWith("unitrate: --metric: "));
    }
    // The file is in metric units. With 1 the header agrees and both commands succeed; 0 is an
    // accepted value, but it contradicts the header, so both end with 2 for the load and not for
    // the usage.
    for (const auto& [metric, exit_status] : {std::pair{"1", 0}, std::pair{"0", 2}}) {
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"--metric", metric});
      EXPECT_EQ(run_tool(arguments).exit_status, exit_status) << metric;
    }
  }
}

// Every command takes -q; with it a clean run prints no message at all.
TEST(ToolCommandLine, EveryCommandTakesQuiet) {
  CurrentScratchDir dir;
  // This table has one row and only the columns it needs, so build must fill in the rest without a
  // message.
  write_bytes("rates.csv", "category,subcategory,code,selector1,result_text\n0,0,1,A,T\n");
  // The order matters: build writes the UCE.DAT that the commands after it read.
  const std::vector<std::vector<std::string>> cases = {
      {"build", "-q", "rates.csv", "-o", "UCE.DAT", "--tag", "TAG"},
      {"dump", "--quiet", "UCE.DAT"},
      {"check", "-q", "UCE.DAT"},
      {"get", "-q", "--tag", "TAG", "0", "1", "0", "A", "", "", ""},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  // get -q prints the outputs only; a failed load goes to standard error.
  ToolRun run = run_tool({"get", "-q", "--tag", "TAG", "0", "1", "0", "A", "", "", ""});
  // The text comes out padded with blanks, as the lookup fills its output, and the quotes make the
  // padding visible. Nothing but this output line is printed.
  EXPECT_EQ(run.out, "out_text   \"T                           \"\n");
  // The header holds "TAG", so the load with "XYZ" returns -1. Quiet mode does not hide this: the
  // failure moves to standard error and standard output stays empty.
  run = run_tool({"get", "-q", "--tag", "XYZ", "0", "1", "0", "A", "", "", ""});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err,
              StartsWith("unitrate: UCE.DAT: load_unit_rate_data(\"XYZ\", 1, 0, 0) = -1: "));
}

TEST(ToolCommandLine, ADirectoryIsNamedAsSuch) {
  CurrentScratchDir dir;
  // Opening a directory can succeed on some systems and only reading it fail, so the message must
  // come from a test for a directory. For build the directory stands in the table's place and not
  // in the output's.
  std::filesystem::create_directory("adir");
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"dump", "adir"}, {"check", "adir"}, {"build", "adir", "-o", "UCE.DAT", "--tag", "T"}}) {
    SCOPED_TRACE(arguments.front());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "unitrate: adir: is a directory, not a file\n");
    EXPECT_EQ(run.out, "");
  }
}

// "-" reads standard input, in dump, check and build alike; build takes
// the table's format from --from (CSV when not given).
TEST(ToolCommandLine, DashIsStandardInput) {
  CurrentScratchDir dir;
  const std::string csv = "category,subcategory,code,selector1,result_text\n0,0,1,A,T\n";
  // The braces set the first field of RunSetup, the text given to the tool as standard input.
  ToolRun run = run_tool({"build", "-", "-o", "from_csv.dat", "--tag", "TAG"}, {csv});
  // The steps below read the files built here, so a failed build ends the test at once instead of
  // causing a row of later failures.
  ASSERT_EQ(run.exit_status, 0) << run.err;
  run = run_tool({"build", "-", "--from", "json", "-o", "from_json.dat", "--tag", "TAG"},
                 {"{\"category\":0,\"subcategory\":0,\"code\":1,\"selector1\":\"A\","
                  "\"result_text\":\"T\"}\n"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string file = read_bytes("from_csv.dat");
  // The CSV and the JSON describe the same row, so the two rate files must agree byte for byte,
  // header included.
  EXPECT_EQ(read_bytes("from_json.dat"), file);

  run = run_tool({"dump", "-"}, {file});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // The content came through a pipe in one run and from a named file in the other; the dump must
  // not depend on which.
  EXPECT_EQ(run.out, run_tool({"dump", "from_csv.dat"}).out);
  run = run_tool({"check", "-"}, {file});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(lines_of(run.out), Contains(StartsWith("<stdin>: summary: 1 record, 1 key")));
  run = run_tool({"build", "-", "-o", "bad.dat", "--tag", "TAG"}, {"category,code\n"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err, "unitrate: <stdin>:1:1: no column subcategory\n");
}

// What check calls an error, dump fails on too (after writing the whole
// records); a file that check passes with warnings dumps with success.
TEST(ToolCommandLine, DumpAndCheckAgreeOnErrors) {
  CurrentScratchDir dir;
  // The length is given because the text holds NUL bytes; without it the string would end after
  // "TAG". Each field is three characters and a NUL, which makes the 8-byte header.
  const std::string header = std::string("TAG\0MET\0", 8);
  // The tool's own bytes for one whole record, 153 of them, are joined to the header by hand so
  // that a case can end at any point.
  const std::string record = record_bytes(rate_record(0, 0, 1, {"A"}, "T", "", 1, NONE));
  const std::string no_result = record_bytes(rate_record(3, 0, 1, {"A"}, "", "", NONE, NONE));
  // The cases lie on both sides of each limit. No bytes or 3 bytes are too few for a header, while
  // a header with no record is only a warning. A fragment is an error with or without a whole
  // record before it; 152 bytes is one short of a record, the longest fragment there is.
  const struct {
    const char* name;
    std::string bytes;
    bool error;
  } cases[] = {
      {"empty", "", true},
      {"short header", "TAG", true},
      {"header only", header, false},
      {"one record", header + record, false},
      {"warnings", header + no_result, false},
      {"fragment", header + record + "xyz", true},
      {"fragment only", header + std::string(152, 'x'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_rate_file_bytes(UNITRATE_FILE_NAME, c.bytes);
    const ToolRun check = run_tool({"check", "UCE.DAT"});
    const ToolRun dump = run_tool({"dump", "UCE.DAT"});
    // Comparing with 2 lets check end with 0 or 1 for the files without an error, since warnings
    // are not what the two commands must agree on.
    EXPECT_EQ(check.exit_status == 2, c.error) << check.out;
    EXPECT_EQ(dump.exit_status == 2, c.error) << dump.err;
    if (c.error) {
      EXPECT_THAT(dump.err, StartsWith("unitrate: UCE.DAT: "));
      EXPECT_EQ(lines_of(dump.err).size(), 1U);
    } else {
      // Here dump must end with 0 even where check gives 1, as it does for the record that holds
      // no result.
      EXPECT_EQ(dump.exit_status, 0);
      EXPECT_EQ(dump.err, "");
    }
  }
}

}  // namespace
}  // namespace unitrate::testing
