// Lookup speed on a fixed, precomputed query mix, for the library (through
// its exported entry point, in a private copy per store), the plain
// standard-library store and SQLite, all built from the same file in this
// one process; aggregate throughput of the library on 1, 2, 4, ... threads;
// and the library on files whose keys arrive in awkward patterns.
//
//   unitrate_bench_lookup --small DIR --large DIR [--pattern NAME=DIR ...]
//                         [--size NAME=DIR ...] [--library NAME=PATH ...]
//                         [benchmark options]
//
// --library adds another build of the shared library, side by side, as
// lookup/NAME/small and lookup/NAME/large (to measure a change to it).
// --size adds a store of another size for every library (lookup/NAME and
// lookup/LIBRARY/NAME). Each size (small, large and those) has a dependent
// walk over as many bytes as its file (memory/dependent_read/NAME).
//
// The large store's queries are also timed by class (latency/LIBRARY/
// CLASS): unknown category or subcategory, unknown key, selectors that
// match none of the key's records, and hits on the key's 1st to 4th
// record. These walk their queries one after another, each query chosen
// by the result of the one before, so that they measure the latency of
// one lookup, not the throughput of many.
//
// Before timing it checks that all three answer the whole mix alike and
// prints "figure,<name>,<value>" lines: heap allocations per lookup (a
// counting operator new) and the check results.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "store/rate_key.h"
#include "store/trim_blanks.h"
#include "support/allocation_counter.h"
#include "support/library_under_test.h"
#include "support/line_cycle.h"
#include "support/plain_store.h"
#include "support/query_mix.h"
#include "support/sqlite_store.h"
#include "support/synthetic_rates.h"
#include "unitrate.h"

namespace {

using namespace unitrate::bench;

constexpr std::uint64_t MIX_SEED = 20240611;

// Enough queries that a large store is visited all over, not from cache.
std::size_t mix_size(std::size_t records) {
  std::size_t size = 1U << 16;
  while (size < 4 * records && size < (1U << 20)) size <<= 1;
  return size;
}

// The class of a query, as the latency benchmarks group them.
constexpr const char* CLASS_NAMES[] = {"unknown_set", "unknown_key", "no_match", "hit_1st",
                                       "hit_2nd",     "hit_3rd",     "hit_4th"};
constexpr std::size_t CLASS_COUNT = std::size(CLASS_NAMES);

std::string trimmed(const char* text) { return std::string(unitrate::trim_blanks(text)); }

// Sorts the mix's queries into classes by what the records say: which of
// the key's records, in file order, is the first to match.
std::vector<std::vector<std::uint32_t>> classify(const std::vector<unitrate::RateRecord>& records,
                                                 const QueryMix& mix) {
  std::set<std::int32_t> categories, subcategories;
  std::unordered_map<unitrate::RateKey, std::vector<std::uint32_t>> lists;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const unitrate::RateRecord& r = records[i];
    categories.insert(r.category);
    subcategories.insert(r.subcategory);
    lists[unitrate::make_rate_key(r.category, r.subcategory, r.code)].push_back(i);
  }
  std::vector<std::vector<std::uint32_t>> classes(CLASS_COUNT);
  for (std::uint32_t q = 0; q < mix.size(); ++q) {
    const Query& query = mix.queries()[q];
    std::size_t c = 0;
    const auto list =
        lists.find(unitrate::make_rate_key(query.category, query.subcategory, query.code));
    if (!categories.contains(query.category) || !subcategories.contains(query.subcategory)) {
      c = 0;
    } else if (list == lists.end()) {
      c = 1;
    } else {
      c = 2;
      for (std::size_t n = 0; n < list->second.size(); ++n) {
        const unitrate::RateRecord& r = records[list->second[n]];
        if (r.selector1.view() == trimmed(query.selector[0]) &&
            r.selector2.view() == trimmed(query.selector[1]) &&
            r.selector3.view() == trimmed(query.selector[2]) &&
            r.selector4.view() == trimmed(query.selector[3])) {
          c = n < 4 ? 3 + n : 2;
          break;
        }
      }
    }
    classes[c].push_back(q);
  }
  return classes;
}

struct Stores {
  std::string name;
  std::unique_ptr<unitrate::testing::LibraryUnderTest> library;
  std::unique_ptr<PlainStore> plain;
  std::unique_ptr<SqliteStore> sqlite;
  std::unique_ptr<QueryMix> mix;
  std::vector<std::vector<std::uint32_t>> classes;  // for the large store only
  std::size_t file_bytes = 0;
};

using Lookup = std::function<int(const Query&, LookupOutputs&)>;

Lookup library_lookup(const Stores& s) {
  const unitrate::testing::LookupFunction lookup = s.library->lookup_function();
  return [lookup](const Query& q, LookupOutputs& o) {
    return lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1], q.selector[2],
                  q.selector[3], o.text, o.code, &o.value1, &o.value2);
  };
}

std::uint64_t answer_hash(const QueryMix& mix, const Lookup& lookup) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const Query& q : mix.queries()) {
    LookupOutputs o{};
    const int result = lookup(q, o);
    hash = fold_result(hash, result, o.text, o.code, o.value1, o.value2);
  }
  return hash;
}

// Loads "UCE.DAT" from `directory` (the library reads the current one).
int load_in(const unitrate::testing::LibraryUnderTest& library, const std::string& directory) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  const int result = library.load(BENCH_TAG, 1, 0, 0);
  std::filesystem::current_path(previous);
  return result;
}

void figure(const std::string& name, double value) {
  std::printf("figure,%s,%.6g\n", name.c_str(), value);
}

std::unique_ptr<Stores> build(const std::string& name, const std::string& directory,
                              bool with_peers,
                              const std::string& library_path = UNITRATE_LIBRARY_PATH) {
  auto s = std::make_unique<Stores>();
  s->name = name;
  const std::string path = directory + "/" + UNITRATE_FILE_NAME;
  const std::vector<unitrate::RateRecord> records = read_rate_records(path);
  s->mix = std::make_unique<QueryMix>(records, mix_size(records.size()), MIX_SEED);
  s->file_bytes = std::filesystem::file_size(path);
  if (name.ends_with("large")) s->classes = classify(records, *s->mix);
  s->library = std::make_unique<unitrate::testing::LibraryUnderTest>(library_path);
  const std::uint64_t before_load = allocations();
  if (load_in(*s->library, directory) != 1) throw std::runtime_error("load failed");
  // Each count is read before the figure's name is built, which allocates.
  const std::uint64_t load_allocations = allocations() - before_load;
  figure("allocations_per_loaded_record/" + name,
         static_cast<double>(load_allocations) / static_cast<double>(records.size()));

  const Lookup ours = library_lookup(*s);
  const std::uint64_t before_lookups = allocations();
  const std::uint64_t ours_hash = answer_hash(*s->mix, ours);
  const std::uint64_t lookup_allocations = allocations() - before_lookups;
  figure("allocations_per_lookup/library/" + name,
         static_cast<double>(lookup_allocations) / static_cast<double>(s->mix->size()));
  if (!with_peers) return s;

  s->plain = std::make_unique<PlainStore>();
  if (plain_load(*s->plain, path.c_str(), BENCH_TAG, 1, 0, 0) != 1) {
    throw std::runtime_error("plain load failed");
  }
  s->sqlite = std::make_unique<SqliteStore>(records);
  PlainStore* plain = s->plain.get();
  SqliteStore* sqlite = s->sqlite.get();
  const std::uint64_t before_plain = allocations();
  const std::uint64_t plain_hash = answer_hash(*s->mix, [plain](const Query& q, LookupOutputs& o) {
    return plain_lookup(*plain, q.category, q.code, q.subcategory, q.selector[0], q.selector[1],
                        q.selector[2], q.selector[3], o.text, o.code, &o.value1, &o.value2);
  });
  const std::uint64_t plain_allocations = allocations() - before_plain;
  figure("allocations_per_lookup/plain/" + name,
         static_cast<double>(plain_allocations) / static_cast<double>(s->mix->size()));
  const std::uint64_t sqlite_hash =
      answer_hash(*s->mix, [sqlite](const Query& q, LookupOutputs& o) {
        return sqlite->lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1],
                              q.selector[2], q.selector[3], o.text, o.code, &o.value1, &o.value2);
      });
  figure("same_answers/plain/" + name, plain_hash == ours_hash ? 1 : 0);
  figure("same_answers/sqlite/" + name, sqlite_hash == ours_hash ? 1 : 0);
  if (plain_hash != ours_hash || sqlite_hash != ours_hash) {
    throw std::runtime_error("the three stores answer the " + name + " mix differently");
  }
  return s;
}

// One lookup per iteration, walking the mix; each thread from its own place.
template <typename Call>
void run_mix(benchmark::State& state, const QueryMix& mix, Call call) {
  const std::vector<Query>& queries = mix.queries();
  const std::size_t mask = queries.size() - 1;
  std::size_t i = (static_cast<std::size_t>(state.thread_index()) * 7919 * 64) & mask;
  LookupOutputs o{};
  for (auto _ : state) {
    const Query& q = queries[i];
    i = (i + 1) & mask;
    benchmark::DoNotOptimize(call(q, o));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// One lookup per iteration over the queries of one class; each query's
// place depends on the result of the lookup before (through a zero that
// the compiler cannot see), so the lookups run one after another.
void run_serial(benchmark::State& state, const QueryMix& mix,
                const std::vector<std::uint32_t>& chosen,
                const unitrate::testing::LookupFunction lookup) {
  static volatile unsigned hidden_zero = 0;
  const unsigned zero = hidden_zero;
  const std::vector<Query>& queries = mix.queries();
  std::size_t i = 0;
  int last = 0;
  LookupOutputs o{};
  // The query AHEAD places on, and the next one's texts, are fetched
  // while this one runs, so that each lookup waits for the store alone,
  // not for the caller's arguments and texts too (a caller's own are
  // mostly in its caches). AHEAD lookups of the quickest class (an
  // unknown category, tens of ns each) outlast one read from memory.
  constexpr std::size_t AHEAD = 8;
  const auto ahead = [&](std::size_t at) { return (at + AHEAD) % chosen.size(); };
  const auto fetch_texts = [&](std::size_t at) {
    for (const char* text : queries[chosen[at]].selector) __builtin_prefetch(text);
  };
  for (std::size_t at = 0; at < AHEAD && at < chosen.size(); ++at) {
    __builtin_prefetch(&queries[chosen[at]]);
  }
  fetch_texts(0);
  for (auto _ : state) {
    const Query& q = queries[chosen[i + (static_cast<unsigned>(last) & zero)]];
    if (++i == chosen.size()) i = 0;
    __builtin_prefetch(&queries[chosen[ahead(i)]]);
    fetch_texts(i);
    last = lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1], q.selector[2],
                  q.selector[3], o.text, o.code, &o.value1, &o.value2);
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations());
}

void register_classes(const Stores& s, const std::string& library) {
  const QueryMix* mix = s.mix.get();
  const unitrate::testing::LookupFunction lookup = s.library->lookup_function();
  for (std::size_t c = 0; c < s.classes.size(); ++c) {
    if (s.classes[c].empty()) continue;
    const std::vector<std::uint32_t>* chosen = &s.classes[c];
    benchmark::RegisterBenchmark(
        ("latency/" + library + "/" + CLASS_NAMES[c]).c_str(),
        [mix, chosen, lookup](benchmark::State& st) { run_serial(st, *mix, *chosen, lookup); });
  }
}

void register_lookups(const Stores& s) {
  const QueryMix* mix = s.mix.get();
  const unitrate::testing::LookupFunction lookup = s.library->lookup_function();
  auto library = [lookup](const Query& q, LookupOutputs& o) {
    return lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1], q.selector[2],
                  q.selector[3], o.text, o.code, &o.value1, &o.value2);
  };
  benchmark::RegisterBenchmark(
      ("lookup/library/" + s.name).c_str(),
      [mix, library](benchmark::State& st) { run_mix(st, *mix, library); });
  if (s.plain) {
    const PlainStore* plain = s.plain.get();
    benchmark::RegisterBenchmark(("lookup/plain/" + s.name).c_str(), [mix,
                                                                      plain](benchmark::State& st) {
      run_mix(st, *mix, [plain](const Query& q, LookupOutputs& o) {
        return plain_lookup(*plain, q.category, q.code, q.subcategory, q.selector[0], q.selector[1],
                            q.selector[2], q.selector[3], o.text, o.code, &o.value1, &o.value2);
      });
    });
  }
  if (s.sqlite) {
    SqliteStore* sqlite = s.sqlite.get();
    benchmark::RegisterBenchmark(("lookup/sqlite/" + s.name).c_str(), [mix, sqlite](
                                                                          benchmark::State& st) {
      run_mix(st, *mix, [sqlite](const Query& q, LookupOutputs& o) {
        return sqlite->lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1],
                              q.selector[2], q.selector[3], o.text, o.code, &o.value1, &o.value2);
      });
    });
  }
}

// Physical cores: distinct (package, core) pairs in /proc/cpuinfo.
int physical_cores() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::set<std::pair<int, int>> cores;
  std::string line;
  int package = 0;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("physical id", 0) == 0) package = std::atoi(line.c_str() + line.find(':') + 1);
    if (line.rfind("core id", 0) == 0) {
      cores.insert({package, std::atoi(line.c_str() + line.find(':') + 1)});
    }
  }
  const int online = static_cast<int>(std::thread::hardware_concurrency());
  if (cores.empty()) return online > 0 ? online : 1;
  return static_cast<int>(cores.size());
}

// The price of one memory read that misses every cache and depends on the
// one before: a walk through a random cycle of cache lines spread over
// 256 MiB, in memory from the same allocator as the store's records. A
// large-store lookup makes two such reads in a row (the key's map slot,
// then its record), which bounds how fast it can be.
void dependent_read_over(benchmark::State& state, std::size_t bytes) {
  const LineCycle cycle(bytes);
  std::size_t at = cycle.first();
  for (auto _ : state) {
    at = cycle.next(at);
    benchmark::DoNotOptimize(at);
  }
}

void dependent_read(benchmark::State& state) { dependent_read_over(state, std::size_t{256} << 20); }

void register_threads(const Stores& s) {
  const QueryMix* mix = s.mix.get();
  const unitrate::testing::LookupFunction lookup = s.library->lookup_function();
  auto* bench = benchmark::RegisterBenchmark(
      ("threads/library/" + s.name).c_str(), [mix, lookup](benchmark::State& st) {
        run_mix(st, *mix, [lookup](const Query& q, LookupOutputs& o) {
          return lookup(q.category, q.code, q.subcategory, q.selector[0], q.selector[1],
                        q.selector[2], q.selector[3], o.text, o.code, &o.value1, &o.value2);
        });
      });
  const int cores = physical_cores();
  figure("physical_cores", cores);
  for (int k = 1; k < cores; k *= 2) bench->Threads(k);
  bench->Threads(cores);
  // Throughput of all threads together over the wall clock.
  bench->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  std::string small_dir, large_dir;
  std::vector<std::pair<std::string, std::string>> patterns;
  std::vector<std::pair<std::string, std::string>> libraries;
  std::vector<std::pair<std::string, std::string>> sizes;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--small" && i + 1 < argc) {
      small_dir = argv[++i];
    } else if (arg == "--large" && i + 1 < argc) {
      large_dir = argv[++i];
    } else if ((arg == "--pattern" || arg == "--library" || arg == "--size") && i + 1 < argc) {
      const std::string named_path = argv[++i];
      const std::size_t eq = named_path.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "%s wants NAME=PATH\n", arg.c_str());
        return 2;
      }
      (arg == "--pattern" ? patterns
       : arg == "--size"  ? sizes
                          : libraries)
          .emplace_back(named_path.substr(0, eq), named_path.substr(eq + 1));
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (small_dir.empty() || large_dir.empty()) {
    std::fprintf(stderr,
                 "usage: unitrate_bench_lookup --small DIR --large DIR [--pattern NAME=DIR ...] "
                 "[benchmark options]\n");
    return 2;
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;

  std::vector<std::unique_ptr<Stores>> all;
  try {
    all.push_back(build("small", small_dir, true));
    all.push_back(build("large", large_dir, true));
    for (const auto& [name, directory] : patterns) all.push_back(build(name, directory, false));
    for (const auto& [name, path] : libraries) {
      all.push_back(build(name + "/small", small_dir, false, path));
      all.push_back(build(name + "/large", large_dir, false, path));
    }
    for (const auto& [name, directory] : sizes) {
      all.push_back(build(name, directory, false));
      for (const auto& [library, path] : libraries) {
        all.push_back(build(library + "/" + name, directory, false, path));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fflush(stdout);
  for (const auto& s : all) register_lookups(*s);
  for (const auto& s : all) {
    if (s->classes.empty()) continue;
    const std::size_t slash = s->name.rfind('/');
    register_classes(*s, slash == std::string::npos ? "library" : s->name.substr(0, slash));
  }
  register_threads(*all[1]);
  benchmark::RegisterBenchmark("memory/dependent_read", dependent_read);
  for (const auto& s : all) {
    // One probe per size: the primary stores that are neither a pattern
    // nor another library's.
    if (s->name.find('/') != std::string::npos) continue;
    bool is_pattern = false;
    for (const auto& [name, directory] : patterns) is_pattern = is_pattern || name == s->name;
    if (is_pattern) continue;
    const std::size_t bytes = s->file_bytes;
    benchmark::RegisterBenchmark(("memory/dependent_read/" + s->name).c_str(),
                                 [bytes](benchmark::State& st) { dependent_read_over(st, bytes); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
