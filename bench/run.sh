#!/bin/sh
# Runs every benchmark and prints one table of figures and ratios.
#
#   bench/run.sh            build (preset "default"), generate the files once,
#                           measure, print the table
#
# Environment: UNITRATE_BENCH_DATA (where the generated files go, default
# out/bench-data), UNITRATE_BENCH_REPS (fresh-process loads per kind and
# size, default 7), UNITRATE_BENCH_REPETITIONS (repetitions of each lookup
# benchmark, default 5). Needs valgrind for the instruction counts.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh

data="${UNITRATE_BENCH_DATA:-out/bench-data}"
reps="${UNITRATE_BENCH_REPS:-7}"
repetitions="${UNITRATE_BENCH_REPETITIONS:-5}"
bin=out/default/bench
raw="$data/raw"

build_benchmarks

mkdir -p "$data" "$raw"
generate "$data/n10000" 10000 mixed
generate "$data/n100000" 100000 mixed
generate "$data/n1000000" 1000000 mixed
generate "$data/one_category" 1000000 one_category
generate "$data/round_keys" 1000000 round_keys
generate "$data/sequential" 1000000 sequential

echo "Loads (fresh process each) ..." >&2
: >"$raw/load.csv"
for n in 10000 100000 1000000; do
  "$bin/unitrate_bench_load" "$data/n$n" "$reps" >>"$raw/load.csv"
done

echo "Lookups ..." >&2
"$bin/unitrate_bench_lookup" --small "$data/n10000" --large "$data/n1000000" \
  --pattern "one_category=$data/one_category" --pattern "round_keys=$data/round_keys" \
  --pattern "sequential=$data/sequential" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.5 \
  --benchmark_format=csv >"$raw/lookup.csv" 2>"$raw/lookup.log"

echo "Instruction counts (callgrind) ..." >&2
cg "$raw/cg.load.small" "$bin/unitrate_bench_probe" load "$data/n10000" &
cg "$raw/cg.load.large" "$bin/unitrate_bench_probe" load "$data/n100000" &
cg "$raw/cg.lib.1" "$bin/unitrate_bench_probe" lookup library "$data/n100000" 100000 &
cg "$raw/cg.lib.2" "$bin/unitrate_bench_probe" lookup library "$data/n100000" 200000 &
cg "$raw/cg.plain.1" "$bin/unitrate_bench_probe" lookup plain "$data/n100000" 100000 &
cg "$raw/cg.plain.2" "$bin/unitrate_bench_probe" lookup plain "$data/n100000" 200000 &
wait
{
  echo "instr,load_small,$(inclusive "$raw/cg.load.small" load_unit_rate_data)"
  echo "instr,load_large,$(inclusive "$raw/cg.load.large" load_unit_rate_data)"
  echo "instr,lib_1,$(inclusive "$raw/cg.lib.1" get_unit_rate_data)"
  echo "instr,lib_2,$(inclusive "$raw/cg.lib.2" get_unit_rate_data)"
  echo "instr,plain_1,$(inclusive "$raw/cg.plain.1" "unitrate::bench::plain_lookup(")"
  echo "instr,plain_2,$(inclusive "$raw/cg.plain.2" "unitrate::bench::plain_lookup(")"
} >"$raw/instr.csv"

echo "Machine: $(nproc) CPUs, $(cpu_model), $(date -u +%Y-%m-%d)"
echo "Command: bench/run.sh (files: 1,000,000 records unless said, seed 1)"
echo
cat "$raw/load.csv" "$raw/lookup.csv" "$raw/instr.csv" | awk -F, '
  function ms(s) { return sprintf("%.1f ms", s * 1000) }
  function ok(b) { return b ? "yes" : "**no**" }
  function row(figure, value, target, met) {
    printf "| %s | %s | %s | %s |\n", figure, value, target, met
  }
  $1 == "load" { t[$2, $3] = $5; rss[$2, $3] = $6; bytes[$3] = $4 }
  $1 == "figure" { fig[$2] = $3 }
  $1 == "instr" { ins[$2] = $3 }
  /_median"?,/ {
    name = $1; gsub("\"", "", name); sub("_median$", "", name)
    ns[name] = $3; ips[name] = $7
  }
  END {
    n = 1000000
    print "| Figure | Measured | Target | Met |"
    print "|---|---|---|---|"
    for (k = 10000; k <= n; k *= 10) {
      row(sprintf("Load %d records: library / read() floor", k),
          sprintf("%s / %s = %.2f x", ms(t["library", k]), ms(t["read", k]),
                  t["library", k] / t["read", k]), "", "")
    }
    r = t["library", n] / t["read", n]
    row("Load, 1M: time / read() into a fresh buffer", sprintf("%.2f x", r), "<= 3 x", ok(r <= 3))
    r = t["plain", n] / t["library", n]
    row("Load, 1M: plain std-library build / library",
        sprintf("%s / %s = %.2f x", ms(t["plain", n]), ms(t["library", n]), r), ">= 6 x", ok(r >= 6))
    per = (ins["load_large"] - ins["load_small"]) / 90000
    row("Load: instructions per record (callgrind, 100k - 10k)", sprintf("%.0f", per), "<= 800", ok(per <= 800))
    b = rss["library", n] / n; f = rss["library", n] / bytes[n]
    row("Load, 1M: resident memory added", sprintf("%.0f B/record, %.2f x file", b, f),
        "<= 200 B/record, <= 1.3 x", ok(b <= 200 && f <= 1.3))
    row("Load, 1M: plain std-library build, memory", sprintf("%.0f B/record", rss["plain", n] / n), "", "")
    row("Load, 1M: read() floor, memory", sprintf("%.0f B/record", rss["read", n] / n), "", "")
    for (i = 1; i <= 2; i++) {
      size = i == 1 ? "small" : "large"
      row(sprintf("Lookup, %s store: library / plain / SQLite", size == "small" ? "10k" : "1M"),
          sprintf("%.1f / %.1f / %.1f ns", ns["lookup/library/" size], ns["lookup/plain/" size],
                  ns["lookup/sqlite/" size]), "", "")
    }
    r = ns["lookup/sqlite/large"] / ns["lookup/library/large"]
    row("Lookup, 1M: SQLite / library", sprintf("%.1f x", r), ">= 15 x", ok(r >= 15))
    r = ns["lookup/plain/large"] / ns["lookup/library/large"]
    row("Lookup, 1M: plain std-library / library", sprintf("%.1f x", r), ">= 5 x", ok(r >= 5))
    r = ns["lookup/sqlite/small"] / ns["lookup/library/small"]
    row("Lookup, 10k: SQLite / library", sprintf("%.1f x", r), "", "")
    r = ns["lookup/plain/small"] / ns["lookup/library/small"]
    row("Lookup, 10k: plain std-library / library", sprintf("%.1f x", r), "", "")
    per = (ins["lib_2"] - ins["lib_1"]) / 100000
    row("Lookup: instructions per lookup (callgrind, 200k - 100k lookups)", sprintf("%.0f", per), "<= 200", ok(per <= 200))
    row("Lookup: plain std-library, instructions per lookup",
        sprintf("%.0f", (ins["plain_2"] - ins["plain_1"]) / 100000), "", "")
    a = fig["allocations_per_lookup/library/large"]
    row("Lookup: heap allocations per lookup (counting operator new)",
        sprintf("%s (plain: %.2f; the same counter sees %.4f per loaded record)", a,
                fig["allocations_per_lookup/plain/large"], fig["allocations_per_loaded_record/large"]),
        "0", ok(a == 0))
    row("Lookup: same answers on the whole mix (plain, SQLite)",
        (fig["same_answers/plain/large"] == 1 && fig["same_answers/sqlite/large"] == 1) ? "yes" : "no", "yes",
        ok(fig["same_answers/plain/large"] == 1 && fig["same_answers/sqlite/large"] == 1))
    one = ips["threads/library/large/real_time/threads:1"]
    cores = fig["physical_cores"]
    # 1, 2, 4, ... and the number of physical cores, as the benchmark runs them.
    k = 1
    while (1) {
      tp = ips["threads/library/large/real_time/threads:" k]
      e = tp / (k * one)
      row(sprintf("Threads, 1M: %d thread(s), aggregate", k),
          sprintf("%.1f M lookups/s = %.3f x k x one thread", tp / 1e6, e), ">= 0.8", ok(e >= 0.8))
      if (k >= cores) break
      k = k * 2 >= cores ? cores : k * 2
    }
    split("one_category round_keys sequential", pattern, " ")
    for (i = 1; i <= 3; i++) {
      p = pattern[i]
      r = ns["lookup/library/" p] / ns["lookup/library/large"]
      row(sprintf("Awkward keys, 1M: %s / random", p),
          sprintf("%.1f / %.1f ns = %.2f x", ns["lookup/library/" p], ns["lookup/library/large"], r),
          "<= 1.5 x", ok(r <= 1.5))
    }
    row("Memory: one dependent read that misses the caches", sprintf("%.0f ns", ns["memory/dependent_read"]), "", "")
  }'
