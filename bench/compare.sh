#!/bin/sh
# Times this build's library side by side with another build of it (for
# instance main before a change), in one run, and prints one table.
#
#   bench/compare.sh BASELINE_BUILD_DIR
#
# BASELINE_BUILD_DIR is the build tree of the other version, configured
# with the benchmarks (its src/libunitrate.so and bench/unitrate_bench_probe
# are used). Generates the files once (UNITRATE_BENCH_DATA, default
# out/bench-data): 10k, 100k, 1M and 10M records of the mixed pattern and
# 1M of each awkward key pattern. Loads run in fresh processes,
# UNITRATE_BENCH_REPS of them per kind (default 7; 3 at 10M). Lookups are
# Google Benchmark medians of UNITRATE_BENCH_REPETITIONS (default 5). Needs
# valgrind and about 12 GB of memory (the 10M stores of both builds, and
# the records from which the query mix is made).
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
base="$(cd "$1" && pwd)"
data="${UNITRATE_BENCH_DATA:-out/bench-data}"
reps="${UNITRATE_BENCH_REPS:-7}"
repetitions="${UNITRATE_BENCH_REPETITIONS:-5}"
bin=out/default/bench
raw="$data/compare"
base_lib="$base/src/libunitrate.so"

build_benchmarks

mkdir -p "$data" "$raw"
generate "$data/n10000" 10000 mixed
generate "$data/n100000" 100000 mixed
generate "$data/n1000000" 1000000 mixed
generate "$data/n10000000" 10000000 mixed
generate "$data/one_category" 1000000 one_category
generate "$data/round_keys" 1000000 round_keys
generate "$data/sequential" 1000000 sequential

echo "Loads (fresh process each) ..." >&2
: >"$raw/load.csv"
for n in 10000 100000 1000000; do
  "$bin/unitrate_bench_load" "$data/n$n" "$reps" --library "base=$base_lib" >>"$raw/load.csv"
done
"$bin/unitrate_bench_load" "$data/n10000000" "${UNITRATE_BENCH_REPS_10M:-3}" --no-plain \
  --library "base=$base_lib" >>"$raw/load.csv"

echo "Lookups ..." >&2
"$bin/unitrate_bench_lookup" --small "$data/n10000" --large "$data/n1000000" \
  --pattern "one_category=$data/one_category" --pattern "round_keys=$data/round_keys" \
  --pattern "sequential=$data/sequential" --library "base=$base_lib" \
  --size "n100000=$data/n100000" --size "n10000000=$data/n10000000" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.5 \
  --benchmark_format=csv >"$raw/lookup.csv" 2>"$raw/lookup.log"

echo "Instruction counts (callgrind) ..." >&2
for who in new base; do
  probe="$bin/unitrate_bench_probe"
  [ "$who" = base ] && probe="$base/bench/unitrate_bench_probe"
  cg "$raw/cg.$who.load.small" "$probe" load "$data/n10000" &
  cg "$raw/cg.$who.load.large" "$probe" load "$data/n100000" &
  cg "$raw/cg.$who.lib.1" "$probe" lookup library "$data/n100000" 100000 &
  cg "$raw/cg.$who.lib.2" "$probe" lookup library "$data/n100000" 200000 &
done
wait
{
  for who in new base; do
    echo "instr,$who,load_small,$(inclusive "$raw/cg.$who.load.small" load_unit_rate_data)"
    echo "instr,$who,load_large,$(inclusive "$raw/cg.$who.load.large" load_unit_rate_data)"
    echo "instr,$who,lib_1,$(inclusive "$raw/cg.$who.lib.1" get_unit_rate_data)"
    echo "instr,$who,lib_2,$(inclusive "$raw/cg.$who.lib.2" get_unit_rate_data)"
  done
} >"$raw/instr.csv"

echo "Machine: $(nproc) CPUs, $(cpu_model), $(date -u +%Y-%m-%d)"
echo "Command: bench/compare.sh $1 (mixed pattern, seed 1; \"before\" is that build)"
echo
cat "$raw/load.csv" "$raw/lookup.csv" "$raw/instr.csv" | awk -F, '
  function ms(s) { return sprintf("%.1f ms", s * 1000) }
  function row(figure, before, after, ratio) {
    printf "| %s | %s | %s | %s |\n", figure, before, after, ratio
  }
  $1 == "load" { t[$2, $3] = $5; rss[$2, $3] = $6 }
  $1 == "figure" { fig[$2] = $3 }
  $1 == "instr" { ins[$2, $3] = $4 }
  /_median"?,/ {
    name = $1; gsub("\"", "", name); sub("_median$", "", name)
    ns[name] = $3; ips[name] = $7
  }
  END {
    print "| Figure | Before | After | After / before |"
    print "|---|---|---|---|"
    split("10000 100000 1000000 10000000", sizes, " ")
    split("small n100000 large n10000000", names, " ")
    for (i = 1; i <= 4; i++) {
      k = sizes[i]
      row(sprintf("Load %d records (read() into a fresh buffer: %s)", k, ms(t["read", k])),
          sprintf("%s = %.2f x read, %.0f ns/record", ms(t["base", k]), t["base", k] / t["read", k], t["base", k] / k * 1e9),
          sprintf("%s = %.2f x read, %.0f ns/record", ms(t["library", k]), t["library", k] / t["read", k], t["library", k] / k * 1e9),
          sprintf("%.2f", t["library", k] / t["base", k]))
    }
    for (i = 1; i <= 4; i++) {
      k = sizes[i]
      row(sprintf("Resident memory added, %d records", k),
          sprintf("%.0f B/record", rss["base", k] / k), sprintf("%.0f B/record", rss["library", k] / k),
          sprintf("%.2f", rss["library", k] / rss["base", k]))
    }
    for (i = 1; i <= 4; i++) {
      n = names[i]; p = ns["memory/dependent_read/" n]
      row(sprintf("Lookup mix, %d records (probe over the file: %.0f ns)", sizes[i], p),
          sprintf("%.1f ns = %.2f x probe", ns["lookup/library/base/" n], ns["lookup/library/base/" n] / p),
          sprintf("%.1f ns = %.2f x probe", ns["lookup/library/" n], ns["lookup/library/" n] / p),
          sprintf("%.2f", ns["lookup/library/" n] / ns["lookup/library/base/" n]))
    }
    p = ns["memory/dependent_read"]
    row(sprintf("Lookup mix, 1M, against the 256 MiB probe (%.0f ns)", p),
        sprintf("%.2f x", ns["lookup/library/base/large"] / p), sprintf("%.2f x", ns["lookup/library/large"] / p), "")
    split("hit_1st hit_2nd hit_3rd hit_4th no_match unknown_key unknown_set", classes, " ")
    for (i = 1; i <= 7; i++) {
      c = classes[i]
      row(sprintf("Latency, 1M, %s (one after another)", c),
          sprintf("%.1f ns = %.2f x probe", ns["latency/base/" c], ns["latency/base/" c] / p),
          sprintf("%.1f ns = %.2f x probe", ns["latency/library/" c], ns["latency/library/" c] / p),
          sprintf("%.2f", ns["latency/library/" c] / ns["latency/base/" c]))
    }
    split("one_category round_keys sequential", pattern, " ")
    for (i = 1; i <= 3; i++) {
      q = pattern[i]
      row(sprintf("Awkward keys, 1M: %s / mixed", q), "",
          sprintf("%.1f / %.1f ns = %.2f x", ns["lookup/library/" q], ns["lookup/library/large"], ns["lookup/library/" q] / ns["lookup/library/large"]), "")
    }
    for (who = 1; who <= 2; who++) {
      w = who == 1 ? "base" : "new"
      li[w] = (ins[w, "lib_2"] - ins[w, "lib_1"]) / 100000
      lo[w] = (ins[w, "load_large"] - ins[w, "load_small"]) / 90000
    }
    row("Instructions per lookup (callgrind, 200k - 100k lookups, 100k store)", sprintf("%.0f", li["base"]), sprintf("%.0f", li["new"]), sprintf("%.2f", li["new"] / li["base"]))
    row("Instructions per loaded record (callgrind, 100k - 10k)", sprintf("%.0f", lo["base"]), sprintf("%.0f", lo["new"]), sprintf("%.2f", lo["new"] / lo["base"]))
    row("Heap allocations per lookup", fig["allocations_per_lookup/library/base/large"], fig["allocations_per_lookup/library/large"], "")
    one = ips["threads/library/large/real_time/threads:1"]
    cores = fig["physical_cores"]
    k = 1
    while (1) {
      tp = ips["threads/library/large/real_time/threads:" k]
      row(sprintf("Threads, 1M: %d, aggregate / (k x one thread)", k), "", sprintf("%.3f", tp / (k * one)), "")
      if (k >= cores) break
      k = k * 2 >= cores ? cores : k * 2
    }
  }'
