// build reads its table in one pass: records reach the output as they are
// read, every error of the input is reported (up to --max-errors), and a
// table with any error leaves the target as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fifo_writer.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Each row becomes one record of 153 bytes, and the codes run from first to first + count - 1, so
// calls with adjoining ranges give no duplicate. The six fields must stay in the order of
// STREAMED_HEAD.
std::string rows(int first, int count) {
  std::string text;
  for (int code = first; code < first + count; ++code) {
    text += "1,0," + std::to_string(code) + ",A,T,1.5\n";
  }
  return text;
}

const std::string STREAMED_HEAD = "category,subcategory,code,selector1,result_text,value1\n";

TEST(ToolBuildStreaming, ReportsEveryErrorOfACsvTableInOnePass) {
  CurrentScratchDir dir;
  // The unclosed quote has to be the last row, since a quoted field runs on over line ends and
  // would take in any row placed after it.
  write_bytes("t.csv", STREAMED_HEAD + rows(0, 3) +
                           "1,0,x,ABCD,,\n"   // line 5: two bad cells
                           "1,0,5,A\n"        // line 6: too few fields
                           "1,0,6,\"A,,\n");  // line 7: a quote left open
  write_bytes("UCE.DAT", "old");
  const ToolRun run = run_tool({"build", "t.csv", "-o", "UCE.DAT", "--tag", "T"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(
      lines_of(run.err),
      ElementsAre("unitrate: t.csv:5:5: code: \"x\" is not an integer",
                  "unitrate: t.csv:5:7: selector1: text of 4 bytes does not fit (at most 3)",
                  "unitrate: t.csv:6:7: row has 4 fields, the header names 6",
                  "unitrate: t.csv:7:7: quoted field is not closed"));
  EXPECT_EQ(read_bytes("UCE.DAT"), "old");
  // The listing shows that no temporary file stays beside the target.
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "t.csv"}));
}

TEST(ToolBuildStreaming, ReportsEveryErrorOfAJsonLinesTableInOnePass) {
  CurrentScratchDir dir;
  write_bytes("t.jsonl",
              "{\"category\":1,\"subcategory\":0,\"code\":1}\n"
              "{\"category\":1,\"subcategory\":0,\"code\":null,\"label1\":5}\n"
              "{\"category\":1,\"colour\":0,\"subcategory\":0,\"code\":3}\n"
              "{\"category\":true}\n"
              "{\"category\":1,\"subcategory\":0,\"code\":4}\n");
  const ToolRun run = run_tool({"build", "t.jsonl", "-o", "UCE.DAT", "--tag", "T"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(lines_of(run.err),
              ElementsAre("unitrate: t.jsonl:2:38: code: expected an integer",
                          "unitrate: t.jsonl:2:52: label1: expected a string",
                          "unitrate: t.jsonl:3:15: unknown key \"colour\"",
                          "unitrate: t.jsonl:4:13: expected a string, a number or null"));
  // There was no target before the run, and a failed build must not create one.
  EXPECT_EQ(directory_names(), std::vector<std::string>{"t.jsonl"});
}

TEST(ToolBuildStreaming, GivesUpAfterMaxErrors) {
  CurrentScratchDir dir;
  std::string table = STREAMED_HEAD;
  // Every row has exactly one error, so the number of messages equals the number of rows read.
  for (int i = 0; i < 30; ++i) table += "1,0,x,A,,\n";
  write_bytes("t.csv", table);
  ToolRun run = run_tool({"build", "t.csv", "-o", "UCE.DAT", "--tag", "T"});
  EXPECT_EQ(run.exit_status, 2);
  std::vector<std::string> lines = lines_of(run.err);
  ASSERT_EQ(lines.size(), 21U);
  EXPECT_EQ(lines[19], "unitrate: t.csv:21:5: code: \"x\" is not an integer");
  EXPECT_EQ(lines[20], "unitrate: t.csv: stopping after 20 errors (--max-errors 20)");

  run = run_tool({"build", "t.csv", "-o", "UCE.DAT", "--tag", "T", "--max-errors", "2"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(lines_of(run.err),
              ElementsAre("unitrate: t.csv:2:5: code: \"x\" is not an integer",
                          "unitrate: t.csv:3:5: code: \"x\" is not an integer",
                          "unitrate: t.csv: stopping after 2 errors (--max-errors 2)"));
  EXPECT_EQ(directory_names(), std::vector<std::string>{"t.csv"});
}

// Written records do not survive a later error: the temporary file goes.
TEST(ToolBuildStreaming, AnErrorAfterManyRecordsLeavesTheTargetAsItWas) {
  CurrentScratchDir dir;
  write_bytes("t.csv", STREAMED_HEAD + rows(0, 5000) + "1,0,5000,ABCD,,\n");
  write_bytes("UCE.DAT", "old");
  const ToolRun run = run_tool({"build", "t.csv", "-o", "UCE.DAT", "--tag", "T"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(lines_of(run.err), ElementsAre("unitrate: t.csv:5002:10: selector1: text of 4 "
                                             "bytes does not fit (at most 3)"));
  EXPECT_EQ(read_bytes("UCE.DAT"), "old");
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "t.csv"}));
}

// Records are written while the table is still being read: through a
// FIFO that the test holds open, the temporary file grows before the
// table has ended.
TEST(ToolBuildStreaming, WritesRecordsBeforeTheTableEnds) {
  CurrentScratchDir dir;
  ASSERT_EQ(::mkfifo("in.csv", 0600), 0);
  // The command has to be started before the FIFO is opened for writing, because such an open
  // needs a reader at the other end.
  RunningProgram build(tool_argv({"build", "in.csv", "-o", "UCE.DAT", "--tag", "T"}));
  const int fd = open_fifo_for_writing("in.csv");
  const std::string first = STREAMED_HEAD + rows(0, 4000);  // 612,000 bytes of records
  ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  std::uintmax_t written = 0;
  // The loop polls for up to about a minute (6000 waits of 10 ms) and stops as soon as 256 KiB are
  // seen. That is less than half of the 612,000 bytes, which leaves room for records the command
  // still holds in its buffers. The descriptor stays open meanwhile, so the command cannot have
  // met the end of the table.
  for (int attempt = 0; attempt < 6000 && written < 256 * 1024; ++attempt) {
    for (const auto& entry : fs::directory_iterator(".")) {
      if (entry.path().filename().string().starts_with(".UCE.DAT.tmp-")) {
        written = fs::file_size(entry.path());
      }
    }
    if (written < 256 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // This is an EXPECT so that on failure the test still closes the FIFO and waits for the command.
  EXPECT_GE(written, 256U * 1024U);
  const std::string rest = rows(4000, 10);
  ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(fd);
  // The wait must come after the close: the command sees the end of its table only when the last
  // writer has closed the FIFO.
  const ToolRun run = build.wait();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Header plus 4000 and 10 records: 8 + 613,530 = 613,538 bytes, so the rows sent after the pause
  // were added to the earlier ones.
  EXPECT_EQ(fs::file_size("UCE.DAT"), 8U + 153U * 4010U);
}

}  // namespace
}  // namespace unitrate::testing
