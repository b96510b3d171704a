// What build, and dump, query, diff and stats with -o, write over, and how: a
// regular file is replaced whole (a temporary file beside it, renamed),
// through symbolic links too; a device, a FIFO or a pipe behind /dev/stdout
// is written straight into; "-" is standard output; an input is never its
// own output; a signal or a write error leaves the old file as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "fifo_writer.h"
#include "ratefile/rate_file_writer.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"
#include "tool_runner.h"

namespace unitrate::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string OUTPUT_TABLE = "category,subcategory,code\n1,2,3\n";

// The file build writes from OUTPUT_TABLE with --tag R.
std::string built() {
  RateFileRecord record;
  record.category = 1;
  record.subcategory = 2;
  record.code = 3;
  return encode_rate_file({"R", "MET"}, {{record}});
}

mode_t file_type(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & S_IFMT;
}

// No temporary file left in the directory.
void expect_no_temporary_file(const std::string& directory = ".") {
  for (const auto& entry : fs::directory_iterator(directory)) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp-")));
  }
}

std::string shell_quoted_tool() { return std::string("'") + UNITRATE_TOOL_PATH + "'"; }

// What is waiting in a FIFO's buffer, without blocking.
std::string read_waiting(int fd) {
  std::string bytes;
  char block[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, block, sizeof block)) > 0) bytes.append(block, got);
  return bytes;
}

TEST(ToolOutput, StandardOutputThroughALinkOrDashIsWrittenIntoThePipe) {
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  // A link of our own to what /dev/stdout names, so that no fault can
  // touch the system's /dev.
  fs::create_symlink("/proc/self/fd/1", "stdout_link");
  for (const char* output : {"stdout_link", "-"}) {
    SCOPED_TRACE(output);
    RunningProgram shell(
        {"sh", "-c",
         shell_quoted_tool() + " build r.csv -o " + output + " --tag R | cat > piped.dat"});
    const ToolRun run = shell.wait();
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_bytes("piped.dat"), built());
  }
  EXPECT_EQ(file_type("stdout_link"), S_IFLNK);
  expect_no_temporary_file();
}

TEST(ToolOutput, DashRefusesATerminal) {
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  RunningProgram on_terminal(
      {"script", "-qefc", shell_quoted_tool() + " build r.csv -o - --tag R", "/dev/null"});
  const ToolRun run = on_terminal.wait();
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.out, HasSubstr("unitrate: -: standard output is a terminal"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("MET")));
}

TEST(ToolOutput, AFifoIsWrittenIntoAndStaysAFifo) {
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  // The read end is open before build starts, so its open for writing
  // never waits, and the file (161 bytes) fits the FIFO's buffer; a build
  // that replaced the FIFO instead leaves nothing to read, and no one
  // waits for ever.
  const int fd = ::open("out.fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const ToolRun run = run_tool({"build", "r.csv", "-o", "out.fifo", "--tag", "R"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_waiting(fd), built());
  ::close(fd);
  EXPECT_EQ(file_type("out.fifo"), S_IFIFO);
  expect_no_temporary_file();
}

// Device nodes of our own (only root may make them): a null device takes
// the file, a full device fails with the error reported.
TEST(ToolOutput, ACharacterDeviceIsWrittenIntoAndAFullOneFails) {
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make device nodes here (not root)";
  }
  ToolRun run = run_tool({"build", "r.csv", "-o", "null", "--tag", "R"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(file_type("null"), S_IFCHR);
  run = run_tool({"build", "r.csv", "-o", "full", "--tag", "R"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err, "unitrate: full: cannot write: No space left on device\n");
  EXPECT_EQ(file_type("full"), S_IFCHR);
  expect_no_temporary_file();
}

// The file a link names is replaced; the link stays a link.
TEST(ToolOutput, ASymbolicLinkIsWrittenThrough) {
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  fs::create_directory("real");
  write_bytes("real/old.dat", "old");
  fs::permissions("real/old.dat", fs::perms(0640));
  fs::create_symlink("real/old.dat", "link.DAT");
  fs::create_symlink("link.DAT", "link_to_link.DAT");
  fs::create_symlink("real/new.dat", "dangling.DAT");
  const struct {
    const char* output;
    const char* target;
  } cases[] = {
      {"link.DAT", "real/old.dat"},
      {"link_to_link.DAT", "real/old.dat"},
      {"dangling.DAT", "real/new.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    write_bytes("real/old.dat", "old");
    const ToolRun run = run_tool({"build", "r.csv", "-o", c.output, "--tag", "R"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(file_type(c.output), S_IFLNK);
    EXPECT_EQ(read_bytes(c.target), built());
  }
  EXPECT_EQ(fs::status("real/old.dat").permissions(), fs::perms(0640));
  expect_no_temporary_file();
  expect_no_temporary_file("real");
}

// Refused before anything is read or written: the input stays whole.
TEST(ToolOutput, TheInputIsNeverItsOwnOutput) {
  CurrentScratchDir dir;
  write_bytes("same.csv", OUTPUT_TABLE);
  fs::create_symlink("same.csv", "link.csv");
  fs::create_hard_link("same.csv", "hard.csv");
  for (const char* output : {"same.csv", "link.csv", "hard.csv", "./same.csv"}) {
    SCOPED_TRACE(output);
    const ToolRun run = run_tool({"build", "same.csv", "-o", output, "--tag", "R"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, std::string("unitrate: ") + output +
                           ": is the input same.csv itself; build would destroy it (write to "
                           "another file)\n");
    EXPECT_EQ(read_bytes("same.csv"), OUTPUT_TABLE);
  }
  // Standard input and output open on one file.
  RunSetup same_file;
  same_file.input = OUTPUT_TABLE;
  same_file.stdout_to_input = true;
  const ToolRun run = run_tool({"build", "-", "-o", "-", "--tag", "R"}, same_file);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.err, StartsWith("unitrate: -: is the input <stdin> itself"));
  expect_no_temporary_file();
}

// The commands that print text, each with -o FILE added at the end: in
// a directory holding UCE.DAT (from OUTPUT_TABLE, tag R), q.csv (one query) and
// other.dat (UCE.DAT with another tag), each writes something.
const std::vector<std::vector<std::string>> TEXT_COMMANDS = {
    {"dump", "UCE.DAT"},
    {"query", "UCE.DAT", "q.csv", "--tag", "R"},
    {"diff", "UCE.DAT", "other.dat"},
    {"diff", "--records", "UCE.DAT", "other.dat"},
    {"stats", "UCE.DAT"},
    {"stats", "--format", "html", "UCE.DAT"},
};

void write_text_command_inputs() {
  write_bytes("UCE.DAT", built());
  RateFileRecord record;
  record.category = 1;
  record.subcategory = 2;
  record.code = 3;
  write_rate_file("other.dat", {"S", "MET"},
                  {record, rate_record(1, 2, 4, {"A"}, "Added", "", 1, 2),
                   rate_record(1, 2, 5, {"B"}, "Added too", "", 3, 4)});
  write_bytes("q.csv",
              "category,code,subcategory,selector1,selector2,selector3,selector4\n1,3,2,,,,\n");
}

std::vector<std::string> with_output(std::vector<std::string> arguments, const std::string& path) {
  arguments.insert(arguments.end(), {"-o", path});
  return arguments;
}

// -o FILE writes what standard output would have had, over an old file,
// and - is standard output itself.
TEST(ToolOutput, TextCommandsWriteTheirOutputToAFile) {
  CurrentScratchDir dir;
  write_text_command_inputs();
  for (const auto& command : TEXT_COMMANDS) {
    SCOPED_TRACE(::testing::PrintToString(command));
    const ToolRun printed = run_tool(command);
    ASSERT_NE(printed.exit_status, 2) << printed.err;
    ASSERT_NE(printed.out, "");
    write_bytes("out.txt", "old");
    const ToolRun written = run_tool(with_output(command, "out.txt"));
    EXPECT_EQ(written.exit_status, printed.exit_status) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(read_bytes("out.txt"), printed.out);
    EXPECT_EQ(run_tool(with_output(command, "-")).out, printed.out);
  }
  expect_no_temporary_file();
}

// A write that fails (past a file size limit that the message on standard
// error stays within) leaves the old file, and one of the inputs is
// never the output, whichever input it is.
TEST(ToolOutput, TextCommandsNeverDestroyWhatTheyWriteOver) {
  CurrentScratchDir dir;
  write_text_command_inputs();
  RunSetup limited;
  limited.file_size_limit = 100;
  for (const auto& command : TEXT_COMMANDS) {
    SCOPED_TRACE(::testing::PrintToString(command));
    write_bytes("out.txt", "old");
    ToolRun run = run_tool(with_output(command, "out.txt"), limited);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err,
              "unitrate: out.txt: cannot write: File too large; out.txt is left as it was\n");
    EXPECT_EQ(read_bytes("out.txt"), "old");
    for (const std::string input : {"UCE.DAT", "q.csv", "other.dat"}) {
      if (std::find(command.begin(), command.end(), input) == command.end()) continue;
      const std::string before = read_bytes(input);
      run = run_tool(with_output(command, input));
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_EQ(run.err, "unitrate: " + input + ": is the input " + input + " itself; " +
                             command.front() + " would destroy it (write to another file)\n");
      EXPECT_EQ(read_bytes(input), before);
    }
  }
  expect_no_temporary_file();
}

// An empty name is not taken for the current directory.
TEST(ToolOutput, AnEmptyNameIsRefused) {
  CurrentScratchDir dir;
  write_text_command_inputs();
  write_bytes("r.csv", OUTPUT_TABLE);
  for (const auto& command : {std::vector<std::string>{"build", "r.csv", "--tag", "R"},
                              std::vector<std::string>{"dump", "UCE.DAT"}}) {
    SCOPED_TRACE(command.front());
    const ToolRun run = run_tool(with_output(command, ""));
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_THAT(run.err, StartsWith("unitrate: --output: an empty name; give a file, or - for "
                                    "standard output"));
  }
  expect_no_temporary_file();
}

class ToolOutputSignal : public ::testing::TestWithParam<int> {};

// The input is a FIFO the test holds open, so build waits for the rest of
// the table with its temporary file made; the signal comes then. No timing
// is involved: the test waits for the temporary file to appear.
TEST_P(ToolOutputSignal, RemovesTheTemporaryFileAndExitsWith128PlusTheSignal) {
  const int signal_number = GetParam();
  CurrentScratchDir dir;
  write_bytes("UCE.DAT", "old");
  ASSERT_EQ(::mkfifo("in.csv", 0600), 0);
  RunningProgram build(tool_argv({"build", "in.csv", "-o", "UCE.DAT", "--tag", "R"}));
  const int fd = open_fifo_for_writing("in.csv");
  ASSERT_EQ(::write(fd, OUTPUT_TABLE.data(), OUTPUT_TABLE.size()),
            static_cast<ssize_t>(OUTPUT_TABLE.size()));
  bool temporary_seen = false;
  for (int attempt = 0; attempt < 6000 && !temporary_seen; ++attempt) {
    for (const auto& entry : fs::directory_iterator(".")) {
      temporary_seen =
          temporary_seen || entry.path().filename().string().starts_with(".UCE.DAT.tmp-");
    }
    if (!temporary_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(temporary_seen);
  build.send_signal(signal_number);
  const ToolRun run = build.wait();
  ::close(fd);
  EXPECT_EQ(run.exit_status, 128 + signal_number);
  EXPECT_EQ(read_bytes("UCE.DAT"), "old");
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "in.csv"}));
}

// Every signal whose default would end the tool and that comes from
// outside: the terminal's (Ctrl-C, Ctrl-\\), kill's, a closed pipe's, a
// timer's.
INSTANTIATE_TEST_SUITE_P(Signals, ToolOutputSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF),
                         [](const auto& info) {
                           return std::string("SIG") + ::sigabbrev_np(info.param);
                         });

// A run that could not clean up (SIGKILL, a crash) leaves its temporary
// file; the next replacement of the same file removes it, and only what is
// provably such a file: its name, no live run holding it, and left alone
// for ten minutes (a run of an older version held none).
TEST(ToolOutput, RemovesTheTemporaryFilesOfRunsThatDied) {
  CurrentScratchDir dir;
  write_bytes("in.csv", OUTPUT_TABLE);
  const auto make = [](const std::string& name, bool old) {
    write_bytes(name, "partial");
    if (old) {
      const timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), hour_ago, 0), 0);
    }
  };
  // The kill of a real run: its file is one of these.
  {
    ASSERT_EQ(::mkfifo("slow.csv", 0600), 0);
    RunningProgram killed(tool_argv({"build", "slow.csv", "-o", "UCE.DAT", "--tag", "R"}));
    const int fd = open_fifo_for_writing("slow.csv");
    bool temporary_seen = false;
    for (int attempt = 0; attempt < 6000 && !temporary_seen; ++attempt) {
      temporary_seen = directory_names().size() > 2;
      if (!temporary_seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(temporary_seen);
    killed.send_signal(SIGKILL);
    killed.wait();
    ::close(fd);
  }
  std::string killed_file;
  for (const std::string& name : directory_names()) {
    if (name.starts_with(".UCE.DAT.tmp-")) killed_file = name;
  }
  ASSERT_FALSE(killed_file.empty());
  make(killed_file, true);
  make(".UCE.DAT.tmp-dead01", true);
  make(".UCE.DAT.tmp-fresh1", false);   // perhaps still written by an older version
  make(".UCE.DAT.tmp-held01", true);    // a live run's: locked
  make(".UCE.DAT.tmp-longer1", true);   // not a name the tool makes
  make(".OTHER.DAT.tmp-dead02", true);  // another target's
  const int held = ::open(".UCE.DAT.tmp-held01", O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const ToolRun run = run_tool({"build", "in.csv", "-o", "UCE.DAT", "--tag", "R"});
  ::close(held);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_bytes("UCE.DAT"), built());
  EXPECT_EQ(lines_of(run.err).size(), 2U) << run.err;
  for (const std::string& removed : {std::string(".UCE.DAT.tmp-dead01"), killed_file}) {
    EXPECT_THAT(run.err, HasSubstr("unitrate: ./" + removed +
                                   ": removed, the temporary file of an earlier run that did not "
                                   "finish\n"));
  }
  EXPECT_EQ(directory_names(),
            (std::vector<std::string>{".OTHER.DAT.tmp-dead02", ".UCE.DAT.tmp-fresh1",
                                      ".UCE.DAT.tmp-held01", ".UCE.DAT.tmp-longer1", "UCE.DAT",
                                      "in.csv", "slow.csv"}));
}

// A file without write permission is replaced (as rename replaces it, and
// by a file just as read-only), root or not, with a warning that -q
// silences. The owner and group of a replaced file stay where the process
// may keep them (as root: any), with its mode.
TEST(ToolOutput, WarnsWhenItReplacesAReadOnlyFile) {
  CurrentScratchDir dir;
  write_bytes("in.csv", OUTPUT_TABLE);
  for (const bool quiet : {false, true}) {
    write_bytes("UCE.DAT", "old");
    ASSERT_EQ(::chmod("UCE.DAT", 0444), 0);
    std::vector<std::string> arguments{"build", "in.csv", "-o", "UCE.DAT", "--tag", "R"};
    if (quiet) arguments.emplace_back("-q");
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, quiet ? ""
                             : "unitrate: UCE.DAT: warning: the file is read-only; it is replaced "
                               "by one that is read-only too\n");
    EXPECT_EQ(read_bytes("UCE.DAT"), built());
    EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "in.csv"}));
    ASSERT_EQ(::chmod("UCE.DAT", 0644), 0);
  }
}

TEST(ToolOutput, KeepsTheOwnerGroupAndModeOfTheReplacedFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  CurrentScratchDir dir;
  write_bytes("in.csv", OUTPUT_TABLE);
  write_bytes("UCE.DAT", "old");
  constexpr uid_t NOBODY = 65534;
  constexpr gid_t USERS = 100;
  ASSERT_EQ(::chown("UCE.DAT", NOBODY, USERS), 0);
  ASSERT_EQ(::chmod("UCE.DAT", 02664), 0);
  const ToolRun run = run_tool({"build", "in.csv", "-o", "UCE.DAT", "--tag", "R"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(::stat("UCE.DAT", &status), 0);
  EXPECT_EQ(status.st_uid, NOBODY);
  EXPECT_EQ(status.st_gid, USERS);
  EXPECT_EQ(status.st_mode & 07777, 02664U);
  EXPECT_EQ(read_bytes("UCE.DAT"), built());
}

// A write that fails (here: past a file size limit, as a full disk would)
// leaves the old file and says so.
TEST(ToolOutput, AWriteErrorLeavesTheOldFileAndSaysSo) {
  CurrentScratchDir dir;
  std::string table = "category,subcategory,code\n";
  for (int code = 0; code < 20; ++code) table += "1,0," + std::to_string(code) + "\n";
  write_bytes("r.csv", table);
  write_bytes("UCE.DAT", "old");
  RunSetup limited;
  limited.file_size_limit = 1000;
  const ToolRun run = run_tool({"build", "r.csv", "-o", "UCE.DAT", "--tag", "R"}, limited);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err,
            "unitrate: UCE.DAT: cannot write: File too large; UCE.DAT is left as it was\n");
  EXPECT_EQ(read_bytes("UCE.DAT"), "old");
  EXPECT_EQ(directory_names(), (std::vector<std::string>{"UCE.DAT", "r.csv"}));
}

// Standard output on a full device: every command that reports on
// standard output says that it could not, and exits 2, rather than
// passing with an empty report.
TEST(ToolOutput, StandardOutputThatTakesNothingIsAnError) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  CurrentScratchDir dir;
  write_bytes("r.csv", OUTPUT_TABLE);
  ASSERT_EQ(run_tool({"build", "r.csv", "-o", "UCE.DAT", "--tag", "R"}).exit_status, 0);
  ASSERT_EQ(run_tool({"build", "r.csv", "-o", "S.DAT", "--tag", "S"}).exit_status, 0);
  write_bytes("q.csv", "category,code,subcategory\n1,3,2\n");
  const std::vector<std::string> commands[] = {
      {"check", "UCE.DAT"},
      {"stats", "UCE.DAT"},
      {"dump", "UCE.DAT"},
      {"diff", "UCE.DAT", "S.DAT"},
      {"query", "UCE.DAT", "q.csv", "--tag", "R"},
      {"get", "--tag", "R", "1", "3", "2", "''", "''", "''", "''"},
  };
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments.front());
    std::string command = "exec " + shell_quoted_tool();
    for (const std::string& argument : arguments) command += " " + argument;
    RunningProgram shell({"sh", "-c", command + " > /dev/full"});
    const ToolRun run = shell.wait();
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "unitrate: cannot write the output: No space left on device\n");
  }
}

}  // namespace
}  // namespace unitrate::testing
