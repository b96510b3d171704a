// Rate files that change while the loader reads them, and paths that are
// not readable files. The loader must never take bytes the file does not
// hold, never keep going for ever, and close what it opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "open_descriptors.h"
#include "ratefile/load_rate_file.h"
#include "ratefile/rate_file_input.h"
#include "read_interposer.h"
#include "store/rate_table.h"
#include "support/fixture_file.h"
#include "support/scratch_dir.h"

namespace unitrate {
namespace {

using testing::rate_record;
using testing::ReadAction;

std::vector<RateFileRecord> numbered_records(int count) {
  std::vector<RateFileRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(rate_record(i % 50, i % 10, i, {"S"}, "record " + std::to_string(i), "",
                                  static_cast<float>(i), -999.0F));
  }
  return records;
}

// More than two read blocks' worth of records.
const std::vector<RateFileRecord>& file_records() {
  static const std::vector<RateFileRecord> records = numbered_records(5000);
  return records;
}

std::string file_bytes() { return encode_rate_file({"T", ""}, file_records()); }

const std::size_t BLOCK = RateFileInput::block_size();
// Whole records in the first block the loader reads.
const std::size_t RECORDS_IN_FIRST_BLOCK = (BLOCK - HEADER_SIZE) / RECORD_SIZE;

// The store holds exactly the first `count` records of the file, in order.
::testing::AssertionResult holds_first_records(const RateStore& store, std::size_t count) {
  if (store.rates.size != count) {
    return ::testing::AssertionFailure() << store.rates.size << " records filed, not " << count;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const RateRecord& r = filed_at(store.rates, i).record;
    const RateFileRecord& w = file_records()[i];
    if (r.code != w.code || r.category != w.category || r.result_text.view() != w.result_text ||
        r.value1 != w.value1) {
      return ::testing::AssertionFailure() << "position " << i << " differs from the file";
    }
  }
  return ::testing::AssertionSuccess();
}

void resize_file(const std::string& path, std::size_t size) {
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

void append_to_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Loads the file at `path` with the hook in place, and checks that no
// descriptor stays open.
int load_with_hook(RateStore& store, const std::string& path, testing::ReadHook hook,
                   int scan_only = 0) {
  const std::set<int> before = testing::open_descriptors();
  testing::set_read_hook(std::move(hook));
  const int result = load_rate_file(store, path.c_str(), "T", 0, 0, scan_only);
  testing::clear_read_hook();
  EXPECT_EQ(testing::open_descriptors(), before) << "a descriptor was left open";
  return result;
}

struct ResizeCase {
  std::string name;
  int before_read;       // the read() call before which the file changes
  std::size_t new_size;  // what the file is cut to
  int expected_result;
  std::size_t expected_records;
};

class FileCutWhileRead : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(FileCutWhileRead, FilesOnlyTheWholeRecordsItStillRead) {
  const ResizeCase& c = GetParam();
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  RateStore store;
  const int result = load_with_hook(store, path, [&](int call, int) {
    if (call == c.before_read) resize_file(path, c.new_size);
    return ReadAction::proceed;
  });
  EXPECT_EQ(result, c.expected_result);
  EXPECT_TRUE(holds_first_records(store, c.expected_records));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileCutWhileRead,
    ::testing::Values(
        // Emptied after it was opened, before anything was read.
        ResizeCase{"ToNothingBeforeTheFirstRead", 1, 0, 0, 0},
        // Cut inside the header.
        ResizeCase{"InsideTheHeader", 1, 5, 0, 0},
        // Cut in the middle of a record in the second block.
        ResizeCase{"MidRecordInTheSecondBlock", 2, HEADER_SIZE + RECORD_SIZE * 2000 + 50, 1, 2000},
        // Cut to less than the loader has read already: what was read in
        // the first block stands, nothing more comes.
        ResizeCase{"BelowWhatWasReadAlready", 2, 100, 1, RECORDS_IN_FIRST_BLOCK}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

TEST(FileGrowingWhileRead, IsReadOnlyUpToItsSizeWhenOpened) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  const std::string more = testing::record_bytes(rate_record(99, 9, 9, {"S"}, "late", "", 1, 1));
  RateStore store;
  // Another writer appends a block's worth of records before every read,
  // for as long as the loader goes on reading.
  std::string block;
  while (block.size() < BLOCK) block += more;
  int reads = 0;
  const int result = load_with_hook(store, path, [&](int call, int) {
    reads = call;
    append_to_file(path, block);
    return ReadAction::proceed;
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(holds_first_records(store, file_records().size()));
  EXPECT_FALSE(store.categories.contains(99));
  // The reads the file's size at opening needs, and one that finds the end.
  EXPECT_LE(static_cast<std::size_t>(reads), file_bytes().size() / BLOCK + 2);
}

TEST(FileReadError, EndsTheInputLikeTheEndOfTheFile) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  RateStore store;
  const int result = load_with_hook(store, path, [](int call, int) {
    return call == 2 ? ReadAction::fail : ReadAction::proceed;
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(holds_first_records(store, RECORDS_IN_FIRST_BLOCK));
  // A read error before the header is like an empty file.
  RateStore other;
  EXPECT_EQ(load_with_hook(other, path, [](int, int) { return ReadAction::fail; }), 0);
  EXPECT_TRUE(holds_first_records(other, 0));
}

TEST(FileReadInterrupted, IsRetriedAndLosesNothing) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  RateStore store;
  // Every read is interrupted once before it succeeds.
  const int result = load_with_hook(store, path, [](int call, int) {
    return call % 2 == 1 ? ReadAction::interrupt : ReadAction::proceed;
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(holds_first_records(store, file_records().size()));
}

TEST(FileCutWhileScanned, GathersNoCategoryFromBytesItDoesNotHold) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  RateStore store;
  // Cut two bytes into the category of record 3000 (category 0), after
  // the first block: record 2999's category (49) is the last gathered.
  const std::size_t cut = HEADER_SIZE + RECORD_SIZE * 3000 + 2;
  const int result = load_with_hook(
      store, path,
      [&](int call, int) {
        if (call == 2) resize_file(path, cut);
        return ReadAction::proceed;
      },
      1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_EQ(store.categories.size(), 50U);
  EXPECT_EQ(store.subcategories, (std::set<std::int32_t>{0}));
}

// A FIFO as the rate file, opened for writing by the test first (read and
// write, which does not wait for a reader), so that the loader finds a
// writer.
class FifoFile {
 public:
  explicit FifoFile(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    writer_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(writer_, 0);
  }
  ~FifoFile() { close_writer(); }
  int writer() const { return writer_; }
  void close_writer() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  int writer_ = -1;
};

// Writes in pieces that do not line up with records, and stops short of
// the end by `cut` bytes.
void write_in_pieces(int fd, const std::string& bytes, std::size_t cut) {
  const std::size_t end = bytes.size() - cut;
  for (std::size_t at = 0; at < end;) {
    const std::size_t piece = std::min<std::size_t>(1000, end - at);
    const ssize_t written = ::write(fd, bytes.data() + at, piece);
    if (written <= 0) return;
    at += static_cast<std::size_t>(written);
  }
}

TEST(FifoFile, FedByAnotherProcessIsReadToItsEnd) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  FifoFile fifo(path);
  // More than the pipe holds, so that writer and loader take turns.
  const std::string bytes = encode_rate_file(
      {"T", ""},
      std::vector<RateFileRecord>(file_records().begin(), file_records().begin() + 2000));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    write_in_pieces(fifo.writer(), bytes, 0);
    ::_exit(0);
  }
  fifo.close_writer();  // the child holds the only writer now
  RateStore store;
  const std::set<int> before = testing::open_descriptors();
  EXPECT_EQ(load_rate_file(store, path.c_str(), "T", 0, 0, 0), 1);
  EXPECT_EQ(testing::open_descriptors(), before);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(holds_first_records(store, 2000));
}

TEST(FifoFile, CutShortByAThreadFilesOnlyWholeRecords) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  FifoFile fifo(path);
  const std::string bytes = encode_rate_file(
      {"T", ""}, std::vector<RateFileRecord>(file_records().begin(), file_records().begin() + 900));
  std::thread writer([&] {
    write_in_pieces(fifo.writer(), bytes, 60);  // the last record lacks 60 bytes
    fifo.close_writer();
  });
  RateStore store;
  EXPECT_EQ(load_rate_file(store, path.c_str(), "T", 0, 0, 0), 1);
  writer.join();
  EXPECT_TRUE(holds_first_records(store, 899));
}

// Runs a load that must return on its own; should it wait for ever, a
// writer is connected after a minute so that the test can fail instead of
// hanging.
int load_that_must_not_wait(RateStore& store, const std::string& path, bool& had_to_rescue) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  had_to_rescue = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
    had_to_rescue = true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const int result = load_rate_file(store, path.c_str(), "T", 0, 0, 0);
  {
    const std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  return result;
}

TEST(FifoFile, WithoutAnyWriterGivesZeroAtOnce) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  RateStore store;
  const std::set<int> before = testing::open_descriptors();
  bool rescued = false;
  EXPECT_EQ(load_that_must_not_wait(store, path, rescued), 0);
  EXPECT_FALSE(rescued) << "the load waited for a writer to open the FIFO";
  EXPECT_EQ(testing::open_descriptors(), before);
}

TEST(NotAReadableFile, GivesZeroAndChangesNothing) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  RateStore store;
  // A directory, a dangling symbolic link, a path through a file.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(load_rate_file(store, path.c_str(), "", 0, 1, 0), 0);
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ASSERT_EQ(::symlink("nowhere/UCE.DAT", path.c_str()), 0);
  EXPECT_EQ(load_rate_file(store, path.c_str(), "", 0, 1, 0), 0);
  testing::write_rate_file_bytes(dir.file("plain"), file_bytes());
  EXPECT_EQ(load_rate_file(store, dir.file("plain/UCE.DAT").c_str(), "", 0, 1, 0), 0);
  EXPECT_EQ(store.rates.size, 0U);
  EXPECT_TRUE(store.categories.empty());
}

TEST(NotAReadableFile, WithoutReadPermissionGivesZero) {
  testing::ScratchDir dir;
  const std::string path = dir.rate_file();
  testing::write_rate_file_bytes(path, file_bytes());
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // Root reads whatever the mode says: load as an unprivileged user in a
  // child process then. Its exit code is the result, shifted to be >= 0.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    RateStore store;
    const int result = load_rate_file(store, path.c_str(), "T", 0, 0, 0);
    ::_exit(store.rates.size == 0 ? result + 10 : 101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10) << "10 + the load's result expected";
}

}  // namespace
}  // namespace unitrate
