// Writes a synthetic rate file: unitrate_bench_generate RECORDS SEED PATTERN OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ratefile/rate_file_writer.h"
#include "support/synthetic_rates.h"

int main(int argc, char** argv) {
  using namespace unitrate;
  bench::KeyPattern pattern{};
  // The count is tested first, so argv[3] is read only when all four arguments are there; past
  // this check `pattern` holds the parsed choice.
  if (argc != 5 || !bench::parse_key_pattern(argv[3], pattern)) {
    std::fprintf(stderr,
                 "usage: unitrate_bench_generate RECORDS SEED "
                 "mixed|one_category|round_keys|sequential|big_key|thousand_keys OUTPUT\n");
    return 2;
  }
  const auto count = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[2], nullptr, 10));
  // Records and encoded bytes are both held whole in memory before the output is written, so
  // memory needs grow with RECORDS.
  const auto records = bench::make_rate_records(count, seed, pattern);
  const std::string bytes = encode_rate_file({bench::BENCH_TAG, bench::BENCH_UNIT_SYSTEM}, records);
  if (!write_file(argv[4], bytes)) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
