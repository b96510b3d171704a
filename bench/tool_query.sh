#!/bin/sh
# The figure of `unitrate query`: queries per second end to end (the load
# included) from a CSV table against a 1,000,000-record file, on one core,
# and the peak memory with few and with many queries.
#
#   bench/tool_query.sh [RUNS]     (default 5 runs each, medians)
#
# Builds the "default" preset with the benchmarks (for the generator),
# generates out/bench-data/n1000000/UCE.DAT as bench/run.sh does, and makes
# the query tables from its dump: every record's own lookup, a tenth of
# them changed into misses, shuffled with a fixed seed.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 5 tool_query "$@"
million_record_file
if [ ! -f "$work/q1m.csv" ]; then
  # The dump's columns taken by their names in its header row, whatever
  # their order (the generated texts hold no comma or quote).
  "$tool" dump "$file" | awk -F, 'NR == 2 { for (i = 1; i <= NF; i++) c[$i] = i }
    NR > 2 {
      s1 = $c["selector1"]; if (NR % 10 == 0) s1 = "ZZZ"
      print $c["category"] "," $c["code"] "," $c["subcategory"] "," s1 "," \
        $c["selector2"] "," $c["selector3"] "," $c["selector4"] }' |
    shuf --random-source="$file" >"$work/rows.csv"
  { echo "category,code,subcategory,selector1,selector2,selector3,selector4"; cat "$work/rows.csv"; } >"$work/q1m.csv"
  { echo "category,code,subcategory,selector1,selector2,selector3,selector4"
    cat "$work/rows.csv" "$work/rows.csv" "$work/rows.csv"; } >"$work/q3m.csv"
  echo "category,code,subcategory,selector1,selector2,selector3,selector4" >"$work/q0.csv"
  rm "$work/rows.csv"
fi

# Wall seconds and peak resident KiB of one run, pinned to one core.
measure() { # QUERIES
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" taskset -c "$cpu" "$tool" query "$file" "$1" --tag BEN >/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/rss")"
}

: >"$work/t0"; : >"$work/t1"; : >"$work/t3"
i=0
while [ "$i" -lt "$runs" ]; do
  measure "$work/q0.csv" >>"$work/t0"
  measure "$work/q1m.csv" >>"$work/t1"
  measure "$work/q3m.csv" >>"$work/t3"
  i=$((i + 1))
done
load_us=$(cut -d' ' -f1 "$work/t0" | median)
q1_us=$(cut -d' ' -f1 "$work/t1" | median)
q3_us=$(cut -d' ' -f1 "$work/t3" | median)
rss0=$(cut -d' ' -f2 "$work/t0" | median)
rss1=$(cut -d' ' -f2 "$work/t1" | median)
rss3=$(cut -d' ' -f2 "$work/t3" | median)
same=$("$tool" query "$file" "$work/q1m.csv" --tag BEN | awk -F, 'NR > 1 { n[$8 > 0 ? "hit" : $8 == 0 ? "miss" : "deleted"]++ }
  END { printf "%d hits, %d misses, %d deletion markers", n["hit"], n["miss"], n["deleted"] }')

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_query.sh $runs (medians of $runs runs; file: 1,000,000 records, seed 1)"
echo "1M queries: $same"
echo
echo "| Figure | Measured | Target | Met |"
echo "|---|---|---|---|"
awk -v l="$load_us" -v a="$q1_us" -v b="$q3_us" -v r0="$rss0" -v r1="$rss1" -v r3="$rss3" 'BEGIN {
  e1 = 1e6 / (a / 1e6); e3 = 3e6 / (b / 1e6)
  printf "| query, 1M queries end to end (load included) | %.2f s = %.2f M queries/s | >= 1 M/s | %s |\n", a / 1e6, e1 / 1e6, (e1 >= 1e6 ? "yes" : "**no**")
  printf "| query, 3M queries end to end | %.2f s = %.2f M queries/s | >= 1 M/s | %s |\n", b / 1e6, e3 / 1e6, (e3 >= 1e6 ? "yes" : "**no**")
  printf "| query, load alone (header-only table) | %.2f s | | |\n", l / 1e6
  printf "| query, after the load | %.2f M queries/s (3M: %.2f M/s) | | |\n", 1 / ((a - l) / 1e6), 3 / ((b - l) / 1e6)
  printf "| query, peak memory: no / 1M / 3M queries | %.0f / %.0f / %.0f MiB | bounded (store + buffer) | %s |\n", r0 / 1024, r1 / 1024, r3 / 1024, ((r3 - r0) < 16 * 1024 ? "yes" : "**no**")
}'
