// A host process for the thread tests, linked with the shared library:
// many threads make the process's very first call into the library at the
// same moment, all lookups (which therefore find nothing); then one load,
// then all threads look up concurrently and must get exactly what a single
// thread gets. Run in the directory holding the thread tests' UCE.DAT.
// Exits 0 when every answer was right.
#include <atomic>
#include <cstdio>
#include <vector>

#include "concurrent_queries.h"
#include "support/run_together.h"
#include "unitrate.h"

int main() {
  using namespace unitrate::testing;
  constexpr int threads = 16;
  const std::vector<ThreadQuery> queries = thread_test_queries();

  std::atomic<int> wrong_first_calls{0};
  run_together(threads, [&](int t) {
    const Answer a = ask(get_unit_rate_data, queries[static_cast<std::size_t>(t) * 4]);
    if (a.result != 0) wrong_first_calls.fetch_add(1);
  });
  if (wrong_first_calls.load() != 0) {
    std::fprintf(stderr, "%d first calls found something in an empty store\n",
                 wrong_first_calls.load());
    return 1;
  }

  const int loaded = load_unit_rate_data("T", 0, 0, 0);
  if (loaded != 1) {
    std::fprintf(stderr, "load gave %d\n", loaded);
    return 1;
  }
  std::vector<Answer> expected;
  int hits = 0;
  for (const ThreadQuery& q : queries) {
    expected.push_back(ask(get_unit_rate_data, q));
    hits += expected.back().result != 0 ? 1 : 0;
  }
  if (hits < static_cast<int>(queries.size()) / 4) {
    std::fprintf(stderr, "only %d of %zu queries found a record\n", hits, queries.size());
    return 1;
  }
  const std::size_t differing =
      count_differing_answers(get_unit_rate_data, queries, expected, threads, 1);
  if (differing != 0) {
    std::fprintf(stderr, "%zu concurrent answers differed from the single-thread ones\n",
                 differing);
    return 1;
  }
  return 0;
}
