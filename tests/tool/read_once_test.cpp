// check and diff read standard input, a FIFO or a device once, front to
// back, with no copy of it anywhere: nothing is written to $TMPDIR, so
// neither a failed write nor a signal can leave a partial copy behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Category 0 in the first record only, then more records than one block
// of the loader's (4096) holds, and a fragment: the load notes are right
// only if every block goes onto the one store.
std::vector<RateFileRecord> many_records() {
  std::vector<RateFileRecord> records{rate_record(0, 0, 1, {"A"}, "first", "", 1.0F, NONE)};
  for (int code = 0; code < 9000; ++code) {
    records.push_back(rate_record(3, 1, code, {"A"}, "more", "", 2.0F, NONE));
  }
  return records;
}

// The tool run with TMPDIR set to `tmpdir`.
std::vector<std::string> with_tmpdir(const std::string& tmpdir,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"env", "TMPDIR=" + tmpdir};
  const std::vector<std::string> tool = tool_argv(arguments);
  argv.insert(argv.end(), tool.begin(), tool.end());
  return argv;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Standard input as a file that no process may grow beyond 4 KiB (a full
// disk, for a copy of it): the commands read it where it is.
TEST(ToolReadOnce, StandardInputIsReadWhereItIsWithNoCopy) {
  CurrentScratchDir dir;
  fs::create_directory("tmp");
  const std::vector<RateFileRecord> records = many_records();
  write_rate_file("OLD.DAT", {"TAG", "MET"}, records, "tail");
  std::vector<RateFileRecord> changed = records;
  changed.back().result_text = "changed";
  write_rate_file("NEW.DAT", {"TAG", "MET"}, changed);

  RunSetup setup;
  setup.input = read_bytes("OLD.DAT");
  setup.file_size_limit = 4096;
  ToolRun run = RunningProgram(with_tmpdir(dir.file("tmp"), {"check", "-"}), setup).wait();
  EXPECT_EQ(run.exit_status, 2) << run.err;  // the fragment
  const std::vector<std::string> lines = lines_of(run.out);
  EXPECT_THAT(lines, Contains("<stdin>: byte 1377161: error: 4 bytes after the last whole record "
                              "are not a record (the file is cut or not whole records); a load "
                              "ignores them"));
  EXPECT_THAT(lines, Contains("<stdin>: load: a load with expected tag \"TAG\" and metric 1 and "
                              "mode 0 returns 1 (the header matched and records were read)"));
  EXPECT_THAT(run.out, Not(HasSubstr("mode 1 returns")));
  EXPECT_THAT(run.out, Not(HasSubstr("mode 2 returns")));
  EXPECT_THAT(lines, Contains("<stdin>: summary: 9001 records, 9001 keys, 2 categories (0, 3), 2 "
                              "subcategories (0, 1)"));
  EXPECT_EQ(run.err, "");

  run = RunningProgram(with_tmpdir(dir.file("tmp"), {"diff", "-", "NEW.DAT"}), setup).wait();
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_THAT(run.out, HasSubstr("changed: category 3, code 8999, subcategory 1"));
  EXPECT_THAT(run.out, HasSubstr("<stdin> -> NEW.DAT: 0 added, 0 removed, 1 changed"));
  EXPECT_THAT(run.err, HasSubstr("<stdin>: byte 1377161: warning: 4 bytes after the last whole"));
  EXPECT_EQ(names_in("tmp"), std::vector<std::string>{});
}

// A signal while a FIFO is being read ends the command with nothing left
// in $TMPDIR. The test writes more than the FIFO's buffer holds, so the
// command is reading when the signal comes; no timing is involved.
TEST(ToolReadOnce, ASignalWhileAFifoIsReadLeavesNothingBehind) {
  CurrentScratchDir dir;
  fs::create_directory("tmp");
  write_rate_file("NEW.DAT", {"TAG", "MET"}, many_records());
  const std::string bytes = read_bytes("NEW.DAT");
  const std::vector<std::string> commands[] = {{"check", "in.fifo"},
                                               {"diff", "in.fifo", "NEW.DAT"}};
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments.front());
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    RunningProgram program(with_tmpdir(dir.file("tmp"), arguments));
    const int fd = ::open("in.fifo", O_WRONLY);  // waits for the command to open it
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    program.send_signal(SIGTERM);
    const ToolRun run = program.wait();
    ::close(fd);
    EXPECT_EQ(run.exit_status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(names_in("tmp"), std::vector<std::string>{});
    fs::remove("in.fifo");
  }
}

}  // namespace
}  // namespace unitrate::testing
