/*
 * Builds a fixed set of rate records and the queries derived from them, and checks concurrent
 * lookups against answers taken beforehand. Nothing here is random, so one process can write the
 * records and another query them without exchanging data. ask turns one lookup into a comparable
 * Answer, and count_differing_answers replays the queries from several threads. Answers are
 * matched by index, so expected must hold one for each query, in the same order.
 */
#include "concurrent_queries.h"

#include <atomic>
#include <cstring>

#include "support/run_together.h"

namespace unitrate::testing {

std::vector<RateFileRecord> thread_test_records() {
  constexpr float NO = -999.0F;
  std::vector<RateFileRecord> records;
  for (int i = 0; i < 3000; ++i) {
    RateFileRecord r;
    r.category = i % 13;
    r.subcategory = i % 10;
    r.code = i / 3;  // three records per key, told apart by selector1
    r.selector1 = std::to_string(i % 3);
    r.selector2 = i % 5 == 0 ? "" : "sel " + std::to_string(i % 5);
    // The deletion test comes first: i = 68 is divisible by both 17 and 4 and gets "DELETE", not
    // an empty text.
    r.result_text = i % 17 == 0 ? "DELETE" : (i % 4 == 0 ? "" : "text " + std::to_string(i));
    r.result_code = i % 2 == 0 ? "C" + std::to_string(i % 1000) : "";
    r.value1 = i % 17 == 0 || i % 7 == 0 ? NO : static_cast<float>(i) / 4;
    r.value2 = i % 3 == 0 ? NO : static_cast<float>(-i);
    records.push_back(r);
  }
  // A duplicate that the first record of its key and selectors shadows.
  RateFileRecord shadow = records[1];
  shadow.result_text = "shadowed";
  records.push_back(shadow);
  return records;
}

std::vector<ThreadQuery> thread_test_queries() {
  std::vector<ThreadQuery> queries;
  for (const RateFileRecord& r : thread_test_records()) {
    // Each record adds four queries, so those of record i start at index 4 * i, a stride that
    // callers use to pick a record's own query.
    queries.push_back({r.category, r.code, r.subcategory, {r.selector1, r.selector2, "", ""}});
    queries.push_back(
        {r.category, r.code, r.subcategory, {" " + r.selector1 + "\t", r.selector2, "", ""}});
    queries.push_back({r.category, r.code, r.subcategory, {r.selector1, "other", "", ""}});
    // Generated records with equal category and subcategory lie 130 apart, hence at least 43 codes
    // apart, so code + 7 names none of them.
    queries.push_back({r.category, r.code + 7, r.subcategory, {r.selector1, r.selector2, "", ""}});
  }
  queries.push_back({99, 0, 0, {"", "", "", ""}});  // unknown category
  queries.push_back({1, 1, 99, {"", "", "", ""}});  // unknown subcategory
  return queries;
}

Answer ask(LookupFunction lookup, const ThreadQuery& q) {
  Answer a;
  float v1 = 0, v2 = 0;
  a.result = lookup(q.category, q.code, q.subcategory, q.selectors[0].c_str(),
                    q.selectors[1].c_str(), q.selectors[2].c_str(), q.selectors[3].c_str(),
                    a.text.data(), a.code.data(), &v1, &v2);
  // Keeps the bits, so that comparing answers tells 0.0 from -0.0 and a NaN equals itself.
  std::memcpy(&a.value1, &v1, sizeof v1);
  std::memcpy(&a.value2, &v2, sizeof v2);
  return a;
}

std::size_t count_differing_answers(LookupFunction lookup, const std::vector<ThreadQuery>& queries,
                                    const std::vector<Answer>& expected, int threads, int passes) {
  std::atomic<std::size_t> differing{0};
  run_together(threads, [&](int t) {
    const std::size_t n = queries.size();
    // Multiplying before dividing spreads the starts evenly: with 12006 queries and 8 threads,
    // thread 3 starts at 4502.
    const std::size_t start = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
    for (int pass = 0; pass < passes; ++pass) {
      // The backward walk adds n before subtracting i, as the unsigned start - i would wrap once i
      // passes start.
      for (std::size_t i = 0; i < n; ++i) {
        // Odd threads walk backwards, so that threads meet on every key.
        const std::size_t j = t % 2 == 0 ? (start + i) % n : (start + n - i) % n;
        if (!(ask(lookup, queries[j]) == expected[j])) differing.fetch_add(1);
      }
    }
  });
  return differing.load();
}

}  // namespace unitrate::testing
