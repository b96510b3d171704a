// CSV tables as spreadsheets export them, read the same way by every
// command that reads a table: build writes the file that the plain table
// gives, and query answers as it answers the plain table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The plain table: records for build, lookups for query (value1 is a rate
// table's column, which a query passes over).
const std::string PLAIN = "category,subcategory,code,value1\n1,2,3,1.5\n4,5,6,\n";

const struct {
  const char* name;
  std::string table;
  std::vector<std::string> options;
} SPREADSHEET_TABLES[] = {
    {"names in another case", "Category,SUBCATEGORY,Code,Value1\n1,2,3,1.5\n4,5,6,\n", {}},
    {"blanks around names", " category ,subcategory\t, code,value1\n1,2,3,1.5\n4,5,6,\n", {}},
    {"a byte order mark and CRLF",
     "\xEF\xBB\xBF"
     "category,subcategory,code,value1\r\n1,2,3,1.5\r\n4,5,6,\r\n",
     {}},
    {"comment lines and empty lines before the header",
     "# exported\n\ncategory,subcategory,code,value1\n1,2,3,1.5\n\n4,5,6,\n",
     {}},
    {"blank columns and rows",
     "category,subcategory,code,value1,, \r\n1,2,3,1.5,,\r\n,,,,,\r\n4,5,6,,,\r\n , ,,,,\r\n",
     {}},
    {"CR alone", "category,subcategory,code,value1\r1,2,3,1.5\r\r4,5,6,\r", {}},
    {"plus signs", "category,subcategory,code,value1\n+1,2,3,+1.5\n4,+5,6,\n", {}},
    {"semicolons", "category;subcategory;code;value1\n1;2;3;1.5\n4;5;6;\n", {"--delimiter", ";"}},
    {"tabs",
     "category\tsubcategory\tcode\tvalue1\n1\t2\t3\t1.5\n4\t5\t6\t\n",
     {"--delimiter", "tab"}},
};

std::vector<std::string> with_options(std::vector<std::string> arguments,
                                      const std::vector<std::string>& options) {
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

TEST(ToolCsvTables, WhatSpreadsheetsExportIsReadAsThePlainTable) {
  CurrentScratchDir dir;
  write_bytes("plain.csv", PLAIN);
  ASSERT_EQ(run_tool({"build", "plain.csv", "-o", "plain.dat", "--tag", "T"}).exit_status, 0);
  const ToolRun plain = run_tool({"query", "plain.dat", "plain.csv", "--tag", "T", "-q"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  ASSERT_THAT(lines_of(plain.out),
              ElementsAre(HasSubstr(",out_value2"), "1,3,2,,,,,2,,,1.5,", "4,6,5,,,,,0,,,,"));
  for (const auto& c : SPREADSHEET_TABLES) {
    SCOPED_TRACE(c.name);
    write_bytes("t.csv", c.table);
    const ToolRun build =
        run_tool(with_options({"build", "t.csv", "-o", "t.dat", "--tag", "T"}, c.options));
    ASSERT_EQ(build.exit_status, 0) << build.err;
    EXPECT_EQ(build.err, "");
    EXPECT_EQ(read_bytes("t.dat"), read_bytes("plain.dat"));
    const ToolRun query =
        run_tool(with_options({"query", "plain.dat", "t.csv", "--tag", "T", "-q"}, c.options));
    EXPECT_EQ(query.exit_status, 0) << query.err;
    EXPECT_EQ(query.err, "");
    EXPECT_EQ(query.out, plain.out);
  }
}

// What one command refuses in a table's header or rows, the other refuses
// too, with the same message; query marks a row in error in its place.
TEST(ToolCsvTables, TheSameFaultsAreRefusedByBothCommands) {
  CurrentScratchDir dir;
  write_bytes("plain.csv", PLAIN);
  ASSERT_EQ(run_tool({"build", "plain.csv", "-o", "plain.dat", "--tag", "T"}).exit_status, 0);
  const struct {
    std::string table;
    std::string message;
    int query_status;  // 2: the header cannot be read; 1: a row is in error
  } refused[] = {
      {"category;subcategory;code\n1;2;3\n",
       "(the header holds ';': a table separated by semicolons needs --delimiter ';')", 2},
      {"category\tsubcategory\tcode\n1\t2\t3\n",
       "(the header holds tabs: a table separated by tabs needs --delimiter tab)", 2},
      {"category,subcategory,code,Code\n1,2,3,3\n", "t.csv:1:27: repeated column \"Code\"", 2},
      {"category,code\n1,3\n", "t.csv:1:1: no column subcategory", 2},
      {"category,subcategory,code,\n1,2,3,x\n",
       "t.csv:2:7: text in a column that the header row does not name", 1},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.table);
    write_bytes("t.csv", c.table);
    const ToolRun build = run_tool({"build", "t.csv", "-o", "t.dat", "--tag", "T"});
    EXPECT_EQ(build.exit_status, 2);
    EXPECT_THAT(lines_of(build.err), Contains(HasSubstr(c.message)));
    const ToolRun query = run_tool({"query", "plain.dat", "t.csv", "--tag", "T", "-q"});
    EXPECT_EQ(query.exit_status, c.query_status);
    EXPECT_THAT(lines_of(query.err), Contains(HasSubstr(c.message)));
    if (c.query_status == 1) {
      EXPECT_THAT(lines_of(query.out),
                  ElementsAre(HasSubstr(",out_value2"), "1,3,2,,,,,error,,,,"));
    } else {
      EXPECT_EQ(query.out, "");
    }
  }
}

}  // namespace
}  // namespace unitrate::testing
