// The progress line: on standard error when it is a terminal (a pseudo-
// terminal from script(1) here), once the work has taken over a second,
// and never under --quiet or when standard error is not a terminal.
//
// The input is a FIFO that the test writes: a first part, then a pause of
// well over a second (the tool waits for input meanwhile), then enough
// records for the tool to look at the clock again. No timing can make the
// pause shorter than the tool's one second, so the test does not depend on
// the machine's speed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fifo_writer.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("write to the FIFO failed");
    done += static_cast<std::size_t>(n);
  }
}

// A rate file of `count` distinct records, each with a result.
std::string records(int first, int count) {
  std::string bytes;
  for (int code = first; code < first + count; ++code) {
    bytes += record_bytes(rate_record(0, 0, code, {"A"}, "T", "", 1.0F, -999.0F));
  }
  return bytes;
}

// Runs `argv` while feeding "in.dat" (a FIFO) in two parts with a pause.
ToolRun run_with_slow_input(const std::vector<std::string>& argv) {
  ::unlink("in.dat");
  if (::mkfifo("in.dat", 0600) != 0) throw std::runtime_error("mkfifo failed");
  RunningProgram program(argv);
  const int fd = open_fifo_for_writing("in.dat");
  write_all(fd, std::string("TAG\0MET\0", 8) + records(0, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  write_all(fd, records(10, 5000));
  ::close(fd);
  return program.wait();
}

std::vector<std::string> on_terminal(const std::string& command) {
  return {"script", "-qefc", std::string(UNITRATE_TOOL_PATH) + " " + command, "/dev/null"};
}

TEST(ToolProgress, ShownOnATerminalAndErasedAtTheEnd) {
  CurrentScratchDir dir;
  const ToolRun run = run_with_slow_input(on_terminal("dump in.dat"));
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("\runitrate: dump in.dat: "));
  EXPECT_THAT(run.out, HasSubstr(" records, "));
  EXPECT_THAT(run.out, HasSubstr("0,5009,0,"));
  // The last progress line is erased again.
  const std::size_t last = run.out.rfind("\runitrate: dump");
  EXPECT_NE(run.out.find("\r\x1b[K", last), std::string::npos);
}

TEST(ToolProgress, NotShownUnderQuiet) {
  CurrentScratchDir dir;
  const ToolRun run = run_with_slow_input(on_terminal("dump -q in.dat"));
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("0,5009,0,"));
  EXPECT_THAT(run.out, Not(HasSubstr("unitrate:")));
}

TEST(ToolProgress, NotShownWhenStandardErrorIsNoTerminal) {
  CurrentScratchDir dir;
  const ToolRun run = run_with_slow_input(tool_argv({"dump", "in.dat"}));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lines_of(run.out).size(), 2U + 5010U);
}

}  // namespace
}  // namespace unitrate::testing
