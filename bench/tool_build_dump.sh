#!/bin/sh
# The figures of `unitrate build` and `unitrate dump` on a 1,000,000-row
# table, beside the sqlite3 shell doing the same work in the same run:
#   - build from CSV and from JSON Lines: peak resident memory, and time
#     against `sqlite3 DB ".import --csv TABLE rates"` of the same CSV;
#   - dump to CSV against `sqlite3 -csv DB "SELECT * FROM rates"`;
#   - build through a pipe (`cat rates.csv | unitrate build -`) against
#     build from the file, and two tables that once took the square of
#     their size through a pipe: a 40 MB quoted field, and the table with
#     a stray quote in its second row (both refused, the time is the
#     refusal's).
# The commands take turns, each run in a fresh process pinned to one core;
# medians of RUNS. Needs the sqlite3 shell and GNU time (apt-get install
# sqlite3 time; scripts/install-deps.sh installs sqlite3).
#
#   bench/tool_build_dump.sh [RUNS]     (default 5)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 shell (apt-get install sqlite3)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)" >&2; exit 2; }
tool_bench_setup 5 tool_build_dump "$@"
# The table: 1,000,000 rows of a fixed seed, every text within its field,
# about 90 bytes a row; then its rate file and its JSON Lines dump.
if [ ! -f "$work/rates.csv" ]; then
  python3 - "$work/rates.csv" <<'PY'
import random, sys
random.seed(1)
words = ["slab", "beam", "soffit", "column", "wall", "screed", "render", "brick",
         "block", "joist", "rafter", "tile", "pipe", "duct", "cable", "frame"]
with open(sys.argv[1], "w", newline="") as out:
    out.write("category,subcategory,code,label1,label2,selector1,selector2,selector3,"
              "selector4,result_text,result_code,value1,value2\n")
    for i in range(1000000):
        w = random.sample(words, 3)
        out.write("%d,%d,%d,%s,%s,C%02d,%s %s,M%d,%dMM,%s,R%04d,%s,%s\n" % (
            random.randrange(20), random.randrange(10), random.randrange(100000000),
            w[0].title(), "Works", random.randrange(100), w[1], w[2], random.randrange(4),
            random.randrange(50, 400), "Placed " + w[0], random.randrange(10000),
            "%.2f" % random.uniform(1, 500), random.choice(["", "%.1f" % random.uniform(1, 99)])))
PY
fi
"$tool" build -q "$work/rates.csv" -o "$work/UCE.DAT" --tag BEN
"$tool" dump -q "$work/UCE.DAT" --format json >"$work/rates.jsonl"
rm -f "$work/rates.sqlite"
sqlite3 "$work/rates.sqlite" ".import --csv $work/rates.csv rates"
if [ ! -f "$work/stray_quote.csv" ]; then
  python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/rates.csv") as table, open(work + "/stray_quote.csv", "w", newline="") as out:
    out.write(table.readline())
    row = table.readline()
    out.write(row.replace(",", ",\"", 1))
    for row in table:
        out.write(row)
with open(work + "/quoted_field.csv", "w", newline="") as out:
    out.write("category,subcategory,code,label1\n1,2,3,\"" + "x" * (40 * 1000 * 1000) + "\"\n")
PY
fi

# One run of a command line: "SECONDS KILOBYTES" (wall time, peak RSS).
measure() {
  taskset -c "$cpu" /usr/bin/time -f "%e %M" -o "$work/time.out" sh -c "$1" >/dev/null
  cat "$work/time.out"
}
for kind in build_csv build_json sqlite_import dump sqlite_export build_pipe quoted_pipe stray_pipe; do
  : >"$work/$kind"
done
i=0
while [ "$i" -lt "$runs" ]; do
  measure "'$tool' build -q '$work/rates.csv' -o '$work/out_csv.dat' --tag BEN" >>"$work/build_csv"
  measure "'$tool' build -q '$work/rates.jsonl' -o '$work/out_json.dat' --tag BEN" >>"$work/build_json"
  rm -f "$work/import.sqlite"
  measure "sqlite3 '$work/import.sqlite' '.import --csv $work/rates.csv rates'" >>"$work/sqlite_import"
  measure "'$tool' dump -q '$work/UCE.DAT'" >>"$work/dump"
  measure "sqlite3 -csv '$work/rates.sqlite' 'SELECT * FROM rates'" >>"$work/sqlite_export"
  measure "cat '$work/rates.csv' | '$tool' build -q - -o '$work/out_pipe.dat' --tag BEN" >>"$work/build_pipe"
  measure "cat '$work/quoted_field.csv' | '$tool' build -q - -o '$work/out_bad.dat' --tag BEN 2>/dev/null || :" >>"$work/quoted_pipe"
  measure "cat '$work/stray_quote.csv' | '$tool' build -q - -o '$work/out_bad.dat' --tag BEN 2>/dev/null || :" >>"$work/stray_pipe"
  i=$((i + 1))
done
# Both builds give the file built first.
same=$(cmp -s "$work/out_csv.dat" "$work/UCE.DAT" && cmp -s "$work/out_json.dat" "$work/UCE.DAT" &&
  cmp -s "$work/out_pipe.dat" "$work/UCE.DAT" && echo yes || echo no)
seconds() { cut -d' ' -f1 <"$work/$1" | median; }
megabytes() { cut -d' ' -f2 <"$work/$1" | median | awk '{ printf "%.1f", $1 / 1024 }'; }

echo "Machine: $(nproc) CPUs, $(cpu_model), pinned to CPU $cpu"
echo "Command: bench/tool_build_dump.sh $runs (medians; $(wc -l <"$work/rates.csv") lines of CSV, $(du -m "$work/rates.csv" | cut -f1) MB; JSON Lines $(du -m "$work/rates.jsonl" | cut -f1) MB; the builds from CSV, JSON Lines and a pipe give the same file: $same)"
echo
echo "| Figure | Measured | Target | Met |"
echo "|---|---|---|---|"
bc=$(seconds build_csv); bj=$(seconds build_json); si=$(seconds sqlite_import)
d=$(seconds dump); se=$(seconds sqlite_export)
bp=$(seconds build_pipe); qp=$(seconds quoted_pipe); sp=$(seconds stray_pipe)
mc=$(megabytes build_csv); mj=$(megabytes build_json); ms=$(megabytes sqlite_import)
awk -v bc="$bc" -v bj="$bj" -v si="$si" -v d="$d" -v se="$se" -v mc="$mc" -v mj="$mj" -v ms="$ms" \
  -v bp="$bp" -v qp="$qp" -v sp="$sp" 'BEGIN {
  printf "| build from CSV, peak RSS | %s MB (sqlite3 .import: %s MB) | <= 64 MB | %s |\n", mc, ms, (mc <= 64 ? "yes" : "**no**")
  printf "| build from JSON Lines, peak RSS | %s MB | <= 64 MB | %s |\n", mj, (mj <= 64 ? "yes" : "**no**")
  printf "| build from CSV / sqlite3 .import --csv | %.2f s / %.2f s = %.2f x | <= 1 x | %s |\n", bc, si, bc / si, (bc <= si ? "yes" : "**no**")
  printf "| build from JSON Lines / sqlite3 .import --csv | %.2f s / %.2f s = %.2f x | | |\n", bj, si, bj / si
  printf "| sqlite3 -csv SELECT * / dump to CSV | %.2f s / %.2f s = %.2f x faster | >= 2.5 x | %s |\n", se, d, se / d, (se >= 2.5 * d ? "yes" : "**no**")
  printf "| build through a pipe / from the file | %.2f s / %.2f s = %.2f x | <= 1.5 x | %s |\n", bp, bc, bp / bc, (bp <= 1.5 * bc ? "yes" : "**no**")
  printf "| a stray quote in row 2, through a pipe / the table from its file | %.2f s / %.2f s = %.2f x | <= 1.5 x | %s |\n", sp, bc, sp / bc, (sp <= 1.5 * bc ? "yes" : "**no**")
  printf "| a 40 MB quoted field through a pipe, refused | %.2f s | | |\n", qp
}'
