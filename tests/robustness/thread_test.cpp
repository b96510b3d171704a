// Threads: the very first call made by many threads at once, in fresh
// processes and in fresh copies of the library, and many concurrent
// lookups after a load, each answer equal to the single-thread one. Also
// built and run under ThreadSanitizer (preset tsan).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "concurrent_queries.h"
#include "support/fixture_file.h"
#include "support/library_under_test.h"
#include "support/run_together.h"
#include "support/scratch_dir.h"
#include "unitrate.h"

extern char** environ;

namespace unitrate {
namespace {

using testing::Answer;
using testing::ThreadQuery;

void write_thread_test_file() {
  testing::write_rate_file(UNITRATE_FILE_NAME, {"T", ""}, testing::thread_test_records());
}

TEST(Threads, FirstCallsAtOnceInFreshProcesses) {
  testing::CurrentScratchDir dir;
  write_thread_test_file();
  constexpr int processes = 12;
  for (int i = 0; i < processes; ++i) {
    char* argv[] = {const_cast<char*>(UNITRATE_FIRST_CALL_HOST), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, UNITRATE_FIRST_CALL_HOST, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "host process " << i << " failed (status " << status << ")";
  }
}

TEST(Threads, FirstCallsAtOnceInFreshCopiesOfTheLibrary) {
  testing::CurrentScratchDir dir;
  write_thread_test_file();
  const std::vector<ThreadQuery> queries = testing::thread_test_queries();
  const ThreadQuery& hit = queries[4];  // record 1, found by its own selectors
  constexpr int copies = 20;
  constexpr int threads = 12;
  for (int copy = 0; copy < copies; ++copy) {
    testing::LibraryUnderTest library;
    const testing::LookupFunction lookup = library.lookup_function();
    std::vector<Answer> first(threads), later(threads);
    testing::run_together(
        threads, [&](int t) { first[static_cast<std::size_t>(t)] = testing::ask(lookup, hit); });
    // The one store they made is the one the load fills and every thread
    // then reads.
    ASSERT_EQ(library.load("T", 0, 0, 0), 1);
    const Answer expected = testing::ask(lookup, hit);
    ASSERT_GT(expected.result, 0);
    testing::run_together(
        threads, [&](int t) { later[static_cast<std::size_t>(t)] = testing::ask(lookup, hit); });
    for (int t = 0; t < threads; ++t) {
      EXPECT_EQ(first[static_cast<std::size_t>(t)].result, 0) << "copy " << copy;
      EXPECT_TRUE(later[static_cast<std::size_t>(t)] == expected) << "copy " << copy;
    }
  }
}

TEST(Threads, ConcurrentLookupsGiveTheSingleThreadAnswers) {
  testing::CurrentScratchDir dir;
  write_thread_test_file();
  testing::LibraryUnderTest library;
  ASSERT_EQ(library.load("T", 0, 0, 0), 1);
  const testing::LookupFunction lookup = library.lookup_function();
  const std::vector<ThreadQuery> queries = testing::thread_test_queries();
  std::vector<Answer> expected;
  int deleted = 0, hits = 0;
  for (const ThreadQuery& q : queries) {
    expected.push_back(testing::ask(lookup, q));
    deleted += expected.back().result == -1 ? 1 : 0;
    hits += expected.back().result > 0 ? 1 : 0;
  }
  // The queries cover hits, deletions and misses.
  ASSERT_GT(deleted, 0);
  ASSERT_GT(hits, 1000);
  EXPECT_EQ(testing::count_differing_answers(lookup, queries, expected, 8, 2), 0U);
}

}  // namespace
}  // namespace unitrate
