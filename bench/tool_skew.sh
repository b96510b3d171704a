#!/bin/sh
# Every command of the `unitrate` tool on files whose keys hold many
# records, beside the same commands on files with a record or a few a key,
# each as a multiple of the time of loading both files of a diff: time
# that grows with the records, not with the square of a key's records,
# keeps the multiples of a shape near those of the flat file.
#
#   bench/tool_skew.sh [RUNS [BASELINE_TOOL]]   (default 5 runs, medians)
#
# With BASELINE_TOOL (another build's tools/unitrate/unitrate, for
# instance main's before a change) every command runs with both programs
# in turn, the same files, and both figures are printed side by side.
#
# Shapes (UNITRATE_BENCH_SHAPES, default all, in this order), each built
# with `unitrate build` from a table that Python writes with a fixed seed
# (every record with selectors of its own, so none hides another):
#   flat        200,000 records under random keys, one a key
#   sequential  200,000 records under the keys of codes 0 to 199,999
#   keys1000    1,000 keys of 1,000 records
#   big_key     one key of 300,000 records beside the 200,000 of flat
#   key50k, key100k, key200k, key300k   one key of N records alone
# Each shape's file A and its copy B, in which every 100th record's value1
# is changed (the built files compared by diff).
#
# The commands, each a fresh process pinned to the one CPU
# UNITRATE_BENCH_CPU, all of them in turn in every run:
#   load A, load B  `query FILE EMPTY.csv` with a table of no rows: the
#                   process and the library's load of the file, which is
#                   what diff does with each file before its own work
#                   (diff loads through the same loader); "loading both"
#                   is the sum of the two medians
#   check -q A, stats A, dump A (CSV), build A's table (CSV)
#   diff -q A B, diff --records -q A B   (-q: the work, no list written)
#   query --explain A   two lookups on the key of A's first row, both
#                   explained: a miss (selector1 ZZZ) and a hit on that
#                   key's last record
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 5 tool_skew "$@"
base_tool=""
if [ "$#" -gt 1 ]; then
  base_tool="$2"
fi
shapes="${UNITRATE_BENCH_SHAPES:-flat sequential keys1000 big_key key50k key100k key200k key300k}"

# Writes WORK/SHAPE/A.csv and B.csv, unless they are there.
tables() { # SHAPE
  if [ ! -f "$work/$1/B.csv" ]; then
    mkdir -p "$work/$1"
    python3 - "$1" "$work/$1" <<'PY'
import random, sys
shape, out = sys.argv[1], sys.argv[2]
rng = random.Random(1)
def random_keys(n):
    seen = set()
    while len(seen) < n:
        key = (rng.randrange(20), rng.randrange(100_000_000), rng.randrange(10))
        if key not in seen:
            seen.add(key)
            yield key
def crowded(key, n):  # one key, each record with selectors of its own
    return [(key, "ABC"[i % 3], "v%d" % i) for i in range(n)]
if shape == "flat":
    rows = [(k, "STD", "a") for k in random_keys(200_000)]
elif shape == "sequential":
    rows = [((1, code, 0), "STD", "a") for code in range(200_000)]
elif shape == "keys1000":
    rows = [r for k in range(1000) for r in crowded((3, 1000 * k + 17, 2), 1000)]
elif shape == "big_key":
    rows = crowded((7, 4242, 3), 300_000) + [(k, "STD", "a") for k in random_keys(200_000)]
elif shape.startswith("key") and shape.endswith("k"):
    rows = crowded((7, 4242, 3), int(shape[3:-1]) * 1000)
else:
    sys.exit("unknown shape " + shape)
for name, changed in (("A", False), ("B", True)):
    with open("%s/%s.csv" % (out, name), "w") as f:
        f.write("category,code,subcategory,selector1,selector2,result_text,result_code,value1\n")
        for n, ((category, code, subcategory), s1, s2) in enumerate(rows):
            value = n % 1000 + 0.5 + (1000 if changed and n % 100 == 0 else 0)
            f.write("%d,%d,%d,%s,%s,Rate %d,R1,%g\n" % (category, code, subcategory, s1, s2, n, value))
# The explained lookups: a miss on the first row's key, and a hit on
# that key's last record.
first = rows[0][0]
last = [r for r in rows if r[0] == first][-1]
with open(out + "/explain.csv", "w") as f:
    f.write("category,code,subcategory,selector1,selector2,selector3,selector4\n")
    f.write("%d,%d,%d,ZZZ,,,\n" % first)
    f.write("%d,%d,%d,%s,%s,,\n" % (last[0] + (last[1], last[2])))
PY
  fi
  for name in A B; do
    if [ ! -f "$work/$1/$name.DAT" ]; then
      "$tool" build -q "$work/$1/$name.csv" -o "$work/$1/$name.DAT" --tag BEN --units MET
    fi
  done
}

echo "category,code,subcategory,selector1,selector2,selector3,selector4" >"$work/empty.csv"

# The commands by name, for the shape's folder DIR.
command_line() { # NAME DIR
  case "$1" in
    loadA) echo "query $2/A.DAT $work/empty.csv --tag BEN -q" ;;
    loadB) echo "query $2/B.DAT $work/empty.csv --tag BEN -q" ;;
    check) echo "check -q $2/A.DAT" ;;
    stats) echo "stats $2/A.DAT" ;;
    diff) echo "diff -q $2/A.DAT $2/B.DAT" ;;
    records) echo "diff --records -q $2/A.DAT $2/B.DAT" ;;
    explain) echo "query --explain $2/A.DAT $2/explain.csv --tag BEN -q" ;;
    dump) echo "dump $2/A.DAT" ;;
    build) echo "build -q $2/A.csv -o $work/built.DAT --tag BEN --units MET" ;;
  esac
}
names="loadA loadB check stats diff records explain dump build"

# Appends the wall microseconds of one run of PROGRAM to FILE.
measure() { # FILE PROGRAM ARGS...
  into="$1"
  shift
  start=$(date +%s%N)
  taskset -c "$cpu" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))" >>"$into"
}

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_skew.sh $*  (medians of $runs runs, commands in turn)"
[ -n "$base_tool" ] && echo "Each cell: this build / the baseline $base_tool"
echo
echo "Times in seconds; (x) is the time over loading both files."
echo
echo "| Shape | Records | Load A | Loading both | check | stats | diff | diff --records | query --explain | dump | build |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for shape in $shapes; do
  tables "$shape"
  dir="$work/$shape"
  records=$(($(wc -l <"$dir/A.csv") - 1))
  for name in $names; do : >"$dir/t.$name"; : >"$dir/b.$name"; done
  i=0
  while [ "$i" -lt "$runs" ]; do
    for name in $names; do
      # The two programs take turns in going first.
      for which in $(if [ $((i % 2)) -eq 0 ]; then echo t b; else echo b t; fi); do
        program="$tool"
        if [ "$which" = b ]; then
          [ -n "$base_tool" ] || continue
          program="$base_tool"
        fi
        # shellcheck disable=SC2046 # the command line splits into arguments
        measure "$dir/$which.$name" "$program" $(command_line "$name" "$dir")
        # The built file's writing to disk is not left to slow what follows.
        [ "$name" = build ] && sync
      done
    done
    i=$((i + 1))
  done
  line="| $shape | $records"
  for name in $names; do
    eval "t_$name=$(median <"$dir/t.$name")"
    [ -n "$base_tool" ] && eval "b_$name=$(median <"$dir/b.$name")"
  done
  # shellcheck disable=SC2154 # set by the eval above
  both=$((t_loadA + t_loadB))
  if [ -n "$base_tool" ]; then
    # shellcheck disable=SC2154
    base_both=$((b_loadA + b_loadB))
  fi
  for name in loadA both check stats diff records explain dump build; do
    if [ "$name" = both ]; then
      t=$both
      b=${base_both:-0}
    else
      eval "t=\$t_$name"
      eval "b=\${b_$name:-0}"
    fi
    line="$line | $(awk -v t="$t" -v tb="$both" -v b="$b" -v bb="${base_both:-0}" -v n="$name" 'BEGIN {
      cell = sprintf("%.2f", t / 1e6)
      if (n != "loadA" && n != "both") cell = cell sprintf(" (%.2fx)", t / tb)
      if (bb > 0) {
        cell = cell " / " sprintf("%.2f", b / 1e6)
        if (n != "loadA" && n != "both") cell = cell sprintf(" (%.2fx)", b / bb)
      }
      print cell }')"
  done
  echo "$line |"
done
