#!/bin/sh
# The figures of `unitrate diff` and `diff --records` on three shapes of
# file, each diffed against the time of loading both files and the memory
# of the two stores:
#   flat      two 1,000,000-record files that differ in 1% of their records
#             (out/bench-data/n1000000/UCE.DAT, as bench/run.sh makes it,
#             and a copy with the first byte of the result text of every
#             100th record set to X, changed in place: the file has full
#             fields that a dump could not build back);
#   one_key   one key holding 300,000 records (told apart by selector2), the
#             first and the last record's value1 changed;
#   keys1000  1,000 keys of 1,000 records each, every 100th record's value1
#             changed.
# The time of diff should grow with the records, not with the square of a
# key's records: each shape within 3x the time of loading both files.
#
#   bench/tool_diff.sh [RUNS]     (default 3 runs each, medians)
#
# A load is timed as `unitrate query FILE` with a table of no rows (the
# shared library's load alone), its peak memory taken as the store's; the
# diff loads both files into stores of its own.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 3 tool_diff "$@"
million_record_pair <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for n in range(0, (len(data) - 8) // 153, 100):
    data[8 + 153 * n + 110] = ord("X")  # result_text's first byte
open(sys.argv[2], "wb").write(data)
PY
# The skewed shapes, written directly in the rate file's layout.
skewed() { # DIR KEYS RECORDS_PER_KEY
  if [ ! -f "$1/NEW.DAT" ]; then
    mkdir -p "$1"
    python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
out, keys, per_key = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def field(text, width):
    return text.encode().ljust(width, b"\0")
def record(code, n, value1):
    r = bytearray(153)
    struct.pack_into("<i", r, 0, 12)
    r[4:29] = field("Skewed", 25)
    struct.pack_into("<i", r, 29, 3)
    struct.pack_into("<i", r, 33, code)
    r[37:41] = field("C30", 4)
    r[66:95] = field("S%07d" % n, 29)
    r[110:139] = field("Rate %d" % n, 29)
    r[139:145] = field("R1", 6)
    struct.pack_into("<ff", r, 145, value1, -999.0)
    return bytes(r)
total = keys * per_key
for name, changed in (("OLD.DAT", set()),
                      ("NEW.DAT", {0, total - 1} if keys == 1 else set(range(0, total, 100)))):
    with open(out + "/" + name, "wb") as f:
        f.write(b"BEN\0MET\0")
        for n in range(total):
            f.write(record(4567 + n // per_key, n, 1000.0 if n in changed else float(n % per_key)))
PY
  fi
}
skewed "$work/one_key" 1 300000
skewed "$work/keys1000" 1000 1000

echo "category,code,subcategory,selector1,selector2,selector3,selector4" >"$work/q0.csv"

# Wall microseconds and peak resident KiB of one run, pinned to one core.
measure() { # ARGS...
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" taskset -c "$cpu" "$tool" "$@" >/dev/null || true
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -1 "$work/rss")"
}

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_diff.sh $runs (medians of $runs runs)"
echo
echo "| Shape | Load one file | diff: time, x loading both | diff: memory, x the two stores | diff --records: time, x loading both | diff --records: memory | diff says | Time <= 3x |"
echo "|---|---|---|---|---|---|---|---|"
for shape in flat one_key keys1000; do
  case "$shape" in
    flat) old="$file"; new="$work/NEW.DAT" ;;
    *) old="$work/$shape/OLD.DAT"; new="$work/$shape/NEW.DAT" ;;
  esac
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
  changes=$("$tool" diff "$old" "$new" | tail -1 | sed 's/^.*: //')
  awk -v shape="$shape" -v l="$load_us" -v s="$store_kib" -v d="$diff_us" -v dm="$diff_kib" \
    -v r="$records_us" -v rm="$records_kib" -v says="$changes" 'BEGIN {
    printf "| %s | %.2f s, %.0f MiB | %.2f s = %.2fx | %.0f MiB = %.2fx | %.2f s = %.2fx | %.0f MiB = %.2fx | %s | %s |\n",
      shape, l / 1e6, s / 1024, d / 1e6, d / (2 * l), dm / 1024, dm / (2 * s),
      r / 1e6, r / (2 * l), rm / 1024, rm / (2 * s), says,
      (d <= 6 * l && r <= 6 * l ? "yes" : "**no**")
  }'
done
