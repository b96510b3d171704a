#!/bin/sh
# Loads and lookups on files where keys hold many records, for this build
# and another (for instance main before a change) side by side:
#
#   bench/skew.sh [BASELINE_BUILD_DIR]
#
# Files (UNITRATE_BENCH_DATA, default out/bench-data, made once): "flat",
# 200,000 records of the mixed pattern; "big_key", 300,000 records under
# one key filed first and then those 200,000; "thousand_keys", 1,000 keys
# of 1,000 records; "flat_1m", 1,000,000 records of the mixed pattern, a
# flat file of thousand_keys' size (its table is larger than the last
# level cache, that of the 200,000 records is not). Loads run in fresh
# processes (UNITRATE_BENCH_REPS, default 7, per kind), lookups through
# unitrate_bench_skew with UNITRATE_SKEW_LOOKUPS hits (default 200,000;
# the baseline, whose skewed lookups take microseconds, gets
# UNITRATE_SKEW_BASE_LOOKUPS, default 5,000, in a run of its own beside
# this build). Everything runs on the one CPU UNITRATE_BENCH_CPU (default
# 13). Prints CSV lines.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
data="${UNITRATE_BENCH_DATA:-out/bench-data}"
reps="${UNITRATE_BENCH_REPS:-7}"
cpu="${UNITRATE_BENCH_CPU:-13}"
bin=out/default/bench
build_benchmarks
generate "$data/flat" 200000 mixed
generate "$data/big_key" 500000 big_key
generate "$data/thousand_keys" 1000000 thousand_keys
generate "$data/flat_1m" 1000000 mixed

base=""
if [ "$#" -gt 0 ]; then
  base="--library base=$(cd "$1" && pwd)/src/libunitrate.so"
fi
for file in flat big_key thousand_keys flat_1m; do
  # shellcheck disable=SC2086 # $base is two words or none
  taskset -c "$cpu" "$bin/unitrate_bench_load" "$data/$file" "$reps" --no-plain $base
done
for file in flat big_key thousand_keys flat_1m; do
  taskset -c "$cpu" "$bin/unitrate_bench_skew" "$data/$file"
  if [ -n "$base" ]; then
    # shellcheck disable=SC2086
    UNITRATE_SKEW_LOOKUPS="${UNITRATE_SKEW_BASE_LOOKUPS:-5000}" \
      taskset -c "$cpu" "$bin/unitrate_bench_skew" "$data/$file" $base
  fi
done | grep -v '^#'
