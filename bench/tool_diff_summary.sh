#!/bin/sh
# The figures of `unitrate diff --summary` against `unitrate diff` on two
# 1,000,000-record files that differ in 5% of their rates
# (out/bench-data/n1000000/UCE.DAT, as bench/run.sh makes it, and a copy
# in which every 20th record's value1, where present, is raised by a
# factor from 1.01 to 1.5, and one in 2,000 of them is multiplied by 10,
# a misplaced decimal point); the size of the summary's HTML page, and the
# time headless Chromium takes to open it and write its DOM, against
# opening an empty page.
#
#   bench/tool_diff_summary.sh [RUNS]     (default 5 runs each, medians,
#                                          the commands taking turns)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
tool_bench_setup 5 tool_diff_summary "$@"
million_record_pair <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
changed = 0
for n in range(0, (len(data) - 8) // 153, 20):
    at = 8 + 153 * n + 145  # value1
    (v,) = struct.unpack_from("<f", data, at)
    if v == -999.0 or v != v:
        continue
    factor = 10.0 if changed % 100 == 0 else 1.01 + (changed % 50) / 100.0
    struct.pack_into("<f", data, at, v * factor)
    changed += 1
open(sys.argv[2], "wb").write(data)
print(f"{changed} records changed", file=sys.stderr)
PY

# Seconds and peak resident kilobytes of one run, as "SECONDS KB".
timed() {
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cpu" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time"  # after the line that a non-zero exit adds
}

: >"$work/diff_full"
: >"$work/summary"
i=0
while [ "$i" -lt "$runs" ]; do
  timed "$tool" diff "$old" "$new" >>"$work/diff_full"
  timed "$tool" diff --summary "$old" "$new" >>"$work/summary"
  i=$((i + 1))
done
"$tool" diff --summary --format html "$old" "$new" -o "$work/review.html" || true

col() { awk -v c="$1" '{ print $c }'; }
diff_s="$(col 1 <"$work/diff_full" | median)"
diff_kb="$(col 2 <"$work/diff_full" | median)"
sum_s="$(col 1 <"$work/summary" | median)"
sum_kb="$(col 2 <"$work/summary" | median)"
echo "diff:           ${diff_s} s, ${diff_kb} KB peak"
echo "diff --summary: ${sum_s} s, ${sum_kb} KB peak"
awk -v a="$sum_s" -v b="$diff_s" -v c="$sum_kb" -v d="$diff_kb" \
  'BEGIN { printf "ratio: time %.2fx, memory %.2fx\n", a / b, c / d }'
echo "HTML page: $(wc -c <"$work/review.html") bytes"

chromium_bin="$(command -v chromium || true)"
if [ -z "$chromium_bin" ]; then
  echo "no chromium: the page's open time is not measured"
  exit 0
fi
sandbox=""
[ "$(id -u)" = 0 ] && sandbox="--no-sandbox"
: >"$work/empty.html"
open_page() { # PAGE
  profile="$(mktemp -d)"
  start="$(date +%s%N)"
  # shellcheck disable=SC2086 # sandbox is one flag or none
  taskset -c "$cpu" "$chromium_bin" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" $sandbox --dump-dom "file://$PWD/$1" >/dev/null 2>&1
  end="$(date +%s%N)"
  rm -rf "$profile"
  echo $(((end - start) / 1000000))
}
: >"$work/open_empty"
: >"$work/open_page"
i=0
while [ "$i" -lt "$runs" ]; do
  open_page "$work/empty.html" >>"$work/open_empty"
  open_page "$work/review.html" >>"$work/open_page"
  i=$((i + 1))
done
echo "Chromium, start to DOM written: empty page $(median <"$work/open_empty") ms, the report $(median <"$work/open_page") ms"
