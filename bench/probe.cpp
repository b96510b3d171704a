// A fixed piece of work for valgrind's instruction counting:
//
//   unitrate_bench_probe load DIR                       one library load
//   unitrate_bench_probe lookup library|plain DIR COUNT  a load, then COUNT
//                                                       lookups from the mix
//
// Two runs that differ only in the number of records or of lookups give,
// by their difference, the instructions per record or per lookup, with
// start-up, file reading and mix building cancelled out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/plain_store.h"
#include "support/query_mix.h"
#include "support/synthetic_rates.h"
#include "unitrate.h"

int main(int argc, char** argv) {
  using namespace unitrate::bench;
  const bool is_load = argc == 3 && std::strcmp(argv[1], "load") == 0;
  const bool is_lookup =
      argc == 5 && std::strcmp(argv[1], "lookup") == 0 &&
      (std::strcmp(argv[2], "library") == 0 || std::strcmp(argv[2], "plain") == 0);
  if (!is_load && !is_lookup) {
    std::fprintf(stderr,
                 "usage: unitrate_bench_probe load DIR\n"
                 "       unitrate_bench_probe lookup library|plain DIR COUNT\n");
    return 2;
  }
  if (::chdir(argv[is_load ? 2 : 3]) != 0) {
    std::perror("chdir");
    return 1;
  }
  if (is_load) return load_unit_rate_data(BENCH_TAG, 1, 0, 0) == 1 ? 0 : 1;

  const bool plain = std::strcmp(argv[2], "plain") == 0;
  const long long count = std::atoll(argv[4]);
  const QueryMix mix(read_rate_records(UNITRATE_FILE_NAME), 1U << 16, 20240611);
  PlainStore plain_store;
  const int loaded = plain ? plain_load(plain_store, UNITRATE_FILE_NAME, BENCH_TAG, 1, 0, 0)
                           : load_unit_rate_data(BENCH_TAG, 1, 0, 0);
  if (loaded != 1) return 1;
  LookupOutputs o{};
  long long sum = 0;
  const std::size_t mask = mix.size() - 1;
  for (long long i = 0; i < count; ++i) {
    const Query& q = mix.queries()[static_cast<std::size_t>(i) & mask];
    sum += plain ? plain_lookup(plain_store, q.category, q.code, q.subcategory, q.selector[0],
                                q.selector[1], q.selector[2], q.selector[3], o.text, o.code,
                                &o.value1, &o.value2)
                 : get_unit_rate_data(q.category, q.code, q.subcategory, q.selector[0],
                                      q.selector[1], q.selector[2], q.selector[3], o.text, o.code,
                                      &o.value1, &o.value2);
  }
  std::printf("%lld\n", sum);
  return 0;
}
