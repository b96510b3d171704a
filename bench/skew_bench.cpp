// Lookups on files where some keys hold many records, for this build's
// library and others side by side (each a private copy, loaded in this
// process), the plain standard-library store, and the price of one
// dependent read that misses the caches:
//
//   unitrate_bench_skew DIR [--library NAME=PATH ...]
//
// DIR holds UCE.DAT (bench/run.sh and compare.sh make them with the
// big_key and thousand_keys patterns, and a mixed file of the other keys
// alone). "The big key" is the key with the most records. Timed, as
// median ns per lookup of 7 rounds:
//   others: hits on random records of the other keys (all keys where
//           every key is big), each with its own selectors, interleaved
//           with as many lookups of an unknown neighbour key (code + 1),
//           as a host would ask them
//   hits, unknown: the same two halves apart
//   big_first, big_middle, big_last: a hit on the first, middle and last
//           distinct selectors of the big key, in filing order, asked
//           again and again (the plain store 101 times)
// UNITRATE_SKEW_LOOKUPS sets the number of hits (default 200,000).
// Prints "skew,<file>,<who>,<figure>,<ns>" lines.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "store/rate_key.h"
#include "support/library_under_test.h"
#include "support/line_cycle.h"
#include "support/plain_store.h"
#include "support/query_mix.h"
#include "support/random.h"
#include "support/synthetic_rates.h"
#include "unitrate.h"

namespace {

using namespace unitrate::bench;

struct Ask {
  int category, code, subcategory;
  std::string selector[4];
};

Ask ask_for(const unitrate::RateRecord& r) {
  return {r.category,
          r.code,
          r.subcategory,
          {std::string(r.selector1.view()), std::string(r.selector2.view()),
           std::string(r.selector3.view()), std::string(r.selector4.view())}};
}

using Lookup = int (*)(const void* context, const Ask& a, char* text, char* code, float* v1,
                       float* v2);

// Median ns per lookup of `asks`, asked in order, over 7 rounds.
double time_asks(const std::vector<Ask>& asks, const void* context, Lookup lookup, long long& sum) {
  constexpr int ROUNDS = 7;
  std::vector<double> ns;
  char text[40];
  char code[16];
  float v1 = 0;
  float v2 = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (const Ask& a : asks) sum += lookup(context, a, text, code, &v1, &v2);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    ns.push_back(took.count() / static_cast<double>(asks.size()));
  }
  std::sort(ns.begin(), ns.end());
  return ns[ROUNDS / 2];
}

// One read that misses every cache and depends on the one before: a
// random cycle of cache lines over `bytes`.
double dependent_read_ns(std::size_t bytes) {
  const LineCycle cycle(bytes);
  std::vector<double> ns;
  std::size_t at = cycle.first();
  for (int round = 0; round < 7; ++round) {
    constexpr int READS = 2'000'000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < READS; ++i) at = cycle.next(at);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    ns.push_back(took.count() / READS);
  }
  std::sort(ns.begin(), ns.end());
  std::printf("# probe checksum %zu\n", at);
  return ns[3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc % 2) != 0) {
    std::fprintf(stderr, "usage: unitrate_bench_skew DIR [--library NAME=PATH ...]\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> libraries{{"new", ""}};
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string name_and_path = argv[i + 1];
    const std::size_t eq = name_and_path.find('=');
    if (std::strcmp(argv[i], "--library") != 0 || eq == std::string::npos) return 2;
    libraries.emplace_back(name_and_path.substr(0, eq), name_and_path.substr(eq + 1));
  }
  const std::string dir = argv[1];
  const std::string file = dir.substr(dir.find_last_of('/') + 1);
  if (::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  const std::vector<unitrate::RateRecord> records = read_rate_records(UNITRATE_FILE_NAME);

  // The keys' records, the big key, and its distinct selectors in order.
  std::unordered_map<unitrate::RateKey, std::uint32_t> per_key;
  for (const auto& r : records)
    ++per_key[unitrate::make_rate_key(r.category, r.subcategory, r.code)];
  unitrate::RateKey big = 0;
  std::uint32_t most = 0;
  for (const auto& r : records) {
    const unitrate::RateKey k = unitrate::make_rate_key(r.category, r.subcategory, r.code);
    if (per_key[k] > most) {
      most = per_key[k];
      big = k;
    }
  }
  const bool all_big = per_key.size() * std::size_t{most} == records.size() && most > 8;
  std::vector<Ask> big_tuples;
  std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
  for (const auto& r : records) {
    if (unitrate::make_rate_key(r.category, r.subcategory, r.code) != big) continue;
    Ask a = ask_for(r);
    if (seen.emplace(a.selector[0], a.selector[1], a.selector[2], a.selector[3]).second) {
      big_tuples.push_back(std::move(a));
    }
  }

  // Hits on the other keys' records, each answered by its own record
  // (the first with its selectors), and unknown neighbour keys.
  Random random(11);
  std::vector<Ask> hits, unknown, others;
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    if (all_big || unitrate::make_rate_key(r.category, r.subcategory, r.code) != big) {
      candidates.push_back(i);
    }
  }
  // UNITRATE_SKEW_LOOKUPS hits (and as many unknown keys): fewer for a
  // build whose lookups take microseconds.
  const char* lookups = std::getenv("UNITRATE_SKEW_LOOKUPS");
  const std::size_t HALF = lookups != nullptr ? std::strtoull(lookups, nullptr, 10) : 200'000;
  while (hits.size() < HALF && !candidates.empty()) {
    const auto& r =
        records[candidates[random.below(static_cast<std::uint32_t>(candidates.size()))]];
    hits.push_back(ask_for(r));
    Ask miss = ask_for(r);
    for (miss.code = r.code + 1;
         per_key.contains(unitrate::make_rate_key(miss.category, miss.subcategory, miss.code));) {
      ++miss.code;
    }
    unknown.push_back(std::move(miss));
  }
  for (std::size_t i = 0; i < hits.size(); ++i) {
    others.push_back(hits[i]);
    others.push_back(unknown[i]);
  }
  const auto repeated = [](const Ask& a, std::size_t times) { return std::vector<Ask>(times, a); };

  std::printf("skew,%s,probe,dependent_read,%.1f\n", file.c_str(),
              dependent_read_ns(std::max<std::size_t>(records.size() * 153, 64 << 20)));
  long long sum = 0;
  // The plain store scans the big key's list: a few of those suffice.
  const auto report = [&](const std::string& who, const void* context, Lookup lookup,
                          std::size_t repeats) {
    std::printf("skew,%s,%s,others,%.1f\n", file.c_str(), who.c_str(),
                time_asks(others, context, lookup, sum));
    std::printf("skew,%s,%s,hits,%.1f\n", file.c_str(), who.c_str(),
                time_asks(hits, context, lookup, sum));
    std::printf("skew,%s,%s,unknown,%.1f\n", file.c_str(), who.c_str(),
                time_asks(unknown, context, lookup, sum));
    if (most > 8) {
      const Ask* at[3] = {&big_tuples.front(), &big_tuples[big_tuples.size() / 2],
                          &big_tuples.back()};
      const char* names[3] = {"big_first", "big_middle", "big_last"};
      for (int n = 0; n < 3; ++n) {
        std::printf("skew,%s,%s,%s,%.1f\n", file.c_str(), who.c_str(), names[n],
                    time_asks(repeated(*at[n], repeats), context, lookup, sum));
      }
    }
    std::fflush(stdout);
  };

  for (const auto& [name, path] : libraries) {
    auto library = path.empty() ? std::make_unique<unitrate::testing::LibraryUnderTest>()
                                : std::make_unique<unitrate::testing::LibraryUnderTest>(path);
    if (library->load(BENCH_TAG, 1, 0, 0) != 1) return 1;
    const auto fn = library->lookup_function();
    report(
        name, reinterpret_cast<const void*>(fn),
        [](const void* c, const Ask& a, char* t, char* k, float* v1, float* v2) {
          const auto f = reinterpret_cast<unitrate::testing::LookupFunction>(c);
          return f(a.category, a.code, a.subcategory, a.selector[0].c_str(), a.selector[1].c_str(),
                   a.selector[2].c_str(), a.selector[3].c_str(), t, k, v1, v2);
        },
        HALF / 10 + 1);
  }
  {
    PlainStore plain;
    if (plain_load(plain, UNITRATE_FILE_NAME, BENCH_TAG, 1, 0, 0) != 1) return 1;
    report(
        "plain", &plain,
        [](const void* c, const Ask& a, char* t, char* k, float* v1, float* v2) {
          return plain_lookup(*static_cast<const PlainStore*>(c), a.category, a.code, a.subcategory,
                              a.selector[0].c_str(), a.selector[1].c_str(), a.selector[2].c_str(),
                              a.selector[3].c_str(), t, k, v1, v2);
        },
        std::min<std::size_t>(HALF / 10 + 1, 101));
  }
  std::printf("# checksum %lld\n", sum);
  return 0;
}
