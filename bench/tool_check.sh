#!/bin/sh
# The figures of `unitrate check` and `unitrate stats` by the shape of the
# keys: the time of a file whose records crowd under few keys against that
# of a file of the same size with one record a key. Linear in the records
# under a key means ratios near 1.
#
#   bench/tool_check.sh [RUNS]     (default 3 runs each, medians)
#
# The files are built with `unitrate build` from tables that awk writes
# (each record with its own selector1, so no record hides another):
#   flat500k    500,000 keys of one record
#   big300k     one key of 300,000 records beside 200,000 keys of one
#   shared300k  one key shared by 300,000 distinct triples (subcategories
#               outside 0-9) beside 200,000 keys of one
#   flat1m      1,000,000 keys of one record
#   keys1000    1,000 keys of 1,000 records
# check runs with -q (the findings counted, none printed), stats as text;
# each is a fresh process pinned to one core (UNITRATE_BENCH_CPU).
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 3 tool_check "$@"

# Builds WORK/NAME.DAT from the table that the awk program writes.
shape() { # NAME AWK-PROGRAM
  if [ ! -f "$work/$1.DAT" ]; then
    awk "BEGIN { print \"category,subcategory,code,selector2,value1\"; $2 }" >"$work/$1.csv"
    "$tool" build -q "$work/$1.csv" -o "$work/$1.DAT" --tag BEN --units MET
    rm "$work/$1.csv"
  fi
}
shape flat500k 'for (i = 0; i < 500000; i++) print "1,0," i ",a,1.5"'
shape big300k 'for (i = 0; i < 300000; i++) print "2,0,7,s" i ",1.5";
               for (i = 0; i < 200000; i++) print "1,0," i ",a,1.5"'
shape shared300k 'for (i = 0; i < 300000; i++) print i "," (20 - 10 * i) ",7,a,1.5";
                  for (i = 0; i < 200000; i++) print "1,0," i ",a,1.5"'
shape flat1m 'for (i = 0; i < 1000000; i++) print "1,0," i ",a,1.5"'
shape keys1000 'for (i = 0; i < 1000000; i++) print "1,0," int(i / 1000) ",s" (i % 1000) ",1.5"'

# The median wall milliseconds of RUNS runs of one command.
time_ms() { # ARGS...
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    taskset -c "$cpu" "$tool" "$@" >/dev/null || true
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 ))" >>"$work/times"
    i=$((i + 1))
  done
  median <"$work/times"
}

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_check.sh $runs (medians of $runs runs)"
echo
echo "| Command | Flat file | Crowded file | Ratio |"
echo "|---|---|---|---|"
for command in check stats; do
  options=""
  [ "$command" = check ] && options="-q"
  for pair in "flat500k big300k" "flat500k shared300k" "flat1m keys1000"; do
    # shellcheck disable=SC2086 # the pair splits into its two names
    set -- $pair
    flat=$(time_ms "$command" $options "$work/$1.DAT")
    crowded=$(time_ms "$command" $options "$work/$2.DAT")
    awk -v c="$command" -v f="$1" -v g="$2" -v a="$flat" -v b="$crowded" \
      'BEGIN { printf "| %s | %s: %d ms | %s: %d ms | %.2f |\n", c, f, a, g, b, b / a }'
  done
done
