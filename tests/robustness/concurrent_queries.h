#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ratefile/rate_file_writer.h"
#include "support/entry_point_types.h"

namespace unitrate::testing {

// A rate file for the thread tests, and queries against it: hits of every
// status, deletions, shadowed duplicates, shared keys, misses of each kind.
std::vector<RateFileRecord> thread_test_records();

struct ThreadQuery {
  int category, code, subcategory;
  std::string selectors[4];
};
std::vector<ThreadQuery> thread_test_queries();

// Everything one lookup returns and writes.
struct Answer {
  int result = 0;
  std::array<char, 29> text{};
  std::array<char, 6> code{};
  std::uint32_t value1 = 0, value2 = 0;
  bool operator==(const Answer&) const = default;
};
Answer ask(LookupFunction lookup, const ThreadQuery& q);

// Runs every query on `threads` threads at once, each thread in its own
// order and `passes` times, and returns how many answers differed from
// `expected` (the single-thread answers, in query order).
std::size_t count_differing_answers(LookupFunction lookup, const std::vector<ThreadQuery>& queries,
                                    const std::vector<Answer>& expected, int threads, int passes);

}  // namespace unitrate::testing
