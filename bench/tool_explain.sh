#!/bin/sh
# The figure of `query --explain` on a key with many records: one query
# that misses on a key of N records, explained, against the load of the
# same file alone, for N = 25,000 to 300,000 and two shapes of key: every
# record of one triple (they differ in their selectors), and every record
# of a triple of its own that shares the key (category i, subcategory
# -10 i, code 5). Linear work per key keeps the explanation's share flat
# as N grows.
#
#   bench/tool_explain.sh [RUNS]     (default 3 runs each, medians)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 3 tool_explain "$@"

echo "category,code,subcategory,selector1,selector2,selector3,selector4" >"$work/q0.csv"
{ echo "category,code,subcategory,selector1,selector2,selector3,selector4"
  echo "0,5,0,ZZZ,,,"; } >"$work/miss.csv"

# Wall microseconds of one run, pinned to one core.
measure() { # ARGS...
  start=$(date +%s%N)
  taskset -c "$cpu" "$tool" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))"
}

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_explain.sh $runs (medians of $runs runs)"
echo
echo "| Key | Records | Load alone | Load + explained miss | Explanation alone |"
echo "|---|---:|---:|---:|---:|"
for shape in selectors triples; do
  for n in 25000 50000 100000 300000; do
    rates="$work/$shape-$n.DAT"
    if [ ! -f "$rates" ]; then
      awk -v n="$n" -v shape="$shape" 'BEGIN {
          print "category,subcategory,code,selector1,selector2,result_text,value1"
          for (i = 0; i < n; i++) {
            if (shape == "selectors") print "0,0,5,S,T" i ",R,1"
            else print i "," (-10 * i) ",5,S,T,R,1"
          }
        }' >"$work/rows.csv"
      "$tool" build "$work/rows.csv" -o "$rates" --tag BEN -q
      rm "$work/rows.csv"
    fi
    : >"$work/t0"; : >"$work/t1"
    i=0
    while [ "$i" -lt "$runs" ]; do
      measure query "$rates" "$work/q0.csv" --tag BEN >>"$work/t0"
      measure query "$rates" "$work/miss.csv" --tag BEN --explain >>"$work/t1"
      i=$((i + 1))
    done
    t0=$(median <"$work/t0")
    t1=$(median <"$work/t1")
    awk -v s="$shape" -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN {
      printf "| %s | %d | %.3f s | %.3f s | %.3f s |\n", (s == "selectors" ? "one triple" : "a triple each"), n, a / 1e6, b / 1e6, (b - a) / 1e6 }'
  done
done
