#!/bin/sh
# The figure of `unitrate diff`: two 1,000,000-record files that differ in
# 1% of their records, diffed against the time of loading both and the
# memory of the two stores.
#
#   bench/tool_diff.sh [RUNS]     (default 3 runs each, medians)
#
# Builds the "default" preset with the benchmarks (for the generator),
# generates out/bench-data/n1000000/UCE.DAT as bench/run.sh does, and makes
# the new file from it with the first byte of the result text of every
# 100th record set to X (the file has full fields that a dump could not
# build back, so the bytes are changed in place). A load is timed as `unitrate query FILE` with a table of no
# rows (the shared library's load alone), its peak memory taken as the
# store's; the diff loads both files into stores of its own.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 3 tool_diff "$@"
million_record_file
old="$file"
new="$work/NEW.DAT"
if [ ! -f "$new" ]; then
  python3 - "$old" "$new" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for n in range(0, (len(data) - 8) // 153, 100):
    data[8 + 153 * n + 110] = ord("X")  # result_text's first byte
open(sys.argv[2], "wb").write(data)
PY
fi
echo "category,code,subcategory,selector1,selector2,selector3,selector4" >"$work/q0.csv"

# Wall microseconds and peak resident KiB of one run, pinned to one core.
measure() { # ARGS...
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" taskset -c "$cpu" "$tool" "$@" >/dev/null || true
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -1 "$work/rss")"
}

: >"$work/load"; : >"$work/diff"; : >"$work/records"
i=0
while [ "$i" -lt "$runs" ]; do
  measure query "$old" "$work/q0.csv" --tag BEN >>"$work/load"
  measure diff "$old" "$new" >>"$work/diff"
  measure diff --records "$old" "$new" >>"$work/records"
  i=$((i + 1))
done
load_us=$(cut -d' ' -f1 "$work/load" | median)
store_kib=$(cut -d' ' -f2 "$work/load" | median)
diff_us=$(cut -d' ' -f1 "$work/diff" | median)
diff_kib=$(cut -d' ' -f2 "$work/diff" | median)
records_us=$(cut -d' ' -f1 "$work/records" | median)
records_kib=$(cut -d' ' -f2 "$work/records" | median)
changes=$("$tool" diff "$old" "$new" | tail -1)

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_diff.sh $runs (medians of $runs runs; files: 1,000,000 records, seed 1, every 100th result text changed)"
echo "diff says: $changes"
echo
echo "| Figure | Measured | Target | Met |"
echo "|---|---|---|---|"
awk -v l="$load_us" -v s="$store_kib" -v d="$diff_us" -v dm="$diff_kib" \
  -v r="$records_us" -v rm="$records_kib" 'BEGIN {
  printf "| diff, time against loading both (2 x %.2f s) | %.2f s = %.2fx | <= 3x | %s |\n", l / 1e6, d / 1e6, d / (2 * l), (d <= 6 * l ? "yes" : "**no**")
  printf "| diff, peak memory against the two stores (2 x %.0f MiB) | %.0f MiB = %.2fx | <= 2x | %s |\n", s / 1024, dm / 1024, dm / (2 * s), (dm <= 4 * s ? "yes" : "**no**")
  printf "| diff --records, time / memory | %.2f s = %.2fx / %.0f MiB = %.2fx | | |\n", r / 1e6, r / (2 * l), rm / 1024, rm / (2 * s)
}'
