#!/bin/sh
# The figure of `unitrate dump`'s filters: searching a 1,000,000-record
# file with --category and --grep, against a dump piped through jq that
# selects the same records, on one core.
#
#   bench/tool_dump.sh [RUNS]     (default 5 runs each, medians)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 5 tool_dump "$@"
million_record_file

filter='select(.category == 12 and ([.label1, .label2, .selector1, .selector2, .selector3,
  .selector4, .result_text, .result_code] | any(test("soffit"))))'
# Microseconds of one run of the command line given, pinned to one core.
timed() {
  start=$(date +%s%N)
  taskset -c "$cpu" sh -c "$1" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
: >"$work/tool"; : >"$work/jq"
i=0
while [ "$i" -lt "$runs" ]; do
  timed "'$tool' dump '$file' --format json --category 12 --grep soffit" >>"$work/tool"
  timed "'$tool' dump '$file' --format json | jq -c '$filter'" >>"$work/jq"
  i=$((i + 1))
done
# Both select the same records.
"$tool" dump "$file" --format json --category 12 --grep soffit | tail -n +2 >"$work/tool.out"
"$tool" dump "$file" --format json | jq -c "$filter" >"$work/jq.out"
same=$(cmp -s "$work/tool.out" "$work/jq.out" && echo yes || echo no)
t=$(median <"$work/tool"); j=$(median <"$work/jq")
echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_dump.sh $runs (medians; file: 1,000,000 records, seed 1; $(wc -l <"$work/tool.out") records selected, the same records: $same)"
echo
echo "| Figure | Measured | Target | Met |"
echo "|---|---|---|---|"
awk -v t="$t" -v j="$j" 'BEGIN {
  printf "| dump --category 12 --grep soffit / dump | jq select | %.2f s / %.2f s = %.1f x faster | | |\n", t / 1e6, j / 1e6, j / t
}'
