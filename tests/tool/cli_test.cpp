// The command line itself: help, version and usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ToolCommandLine, HelpNamesEveryCommandAndTheEscape) {
  ToolRun run = run_tool({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  for (const char* command : {"build", "dump", "check", "get"}) {
    EXPECT_THAT(run.out, HasSubstr(command));
  }
  run = run_tool({"dump", "--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_THAT(run.out, HasSubstr("\\udcNN"));
  run = run_tool({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "unitrate " UNITRATE_VERSION "\n");
}

TEST(ToolCommandLine, UsageErrorsAreOneLineAndExitTwo) {
  CurrentScratchDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"build", "rates.csv"},
      {"dump", "UCE.DAT", "--format", "xml"},
      {"check", "UCE.DAT", "--metric", "2"},
      {"get", "--tag", "A", "1", "2"},
      {"get", "--tag", "A", "x", "1", "0", "A", "B", "C", "D"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_THAT(run.err, StartsWith("unitrate: "));
    EXPECT_EQ(lines_of(run.err).size(), 1U) << run.err;
  }
}

}  // namespace
}  // namespace unitrate::testing
