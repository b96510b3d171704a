#!/bin/sh
# unitrate.exe on a console: names outside the console's code page (CP437
# under Wine) read as they were typed, in check's and dump's output on
# standard output and in errors on standard error, while the same output
# redirected to a file keeps its bytes (UTF-8, and CP1252 for a name that
# the ANSI code page holds). Wine gives a program a console when its
# standard streams are a terminal: script(1) supplies one, and what the
# program wrote reaches it as UTF-8, between the escape sequences with
# which Wine draws its screen (80 columns wide, so the lines looked for
# fit in them).
#   check_console_text.sh RUN_UNDER_WINE UNITRATE_EXE SAMPLE_CSV
set -eu
run="$1"
exe="$2"
sample="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-console-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Wine writes the console to the terminal in the terminal's encoding.
export LC_ALL=C.UTF-8

cyrillic='Тест.DAT'
cp1252='Données.DAT'
cjk='数据.DAT'
sed 's/General/Общие/' "$sample" >rates.csv
"$run" "$exe" build rates.csv -o "$cyrillic" --tag SMP --units MET

cat >on_console.sh <<EOF
"$run" "$exe" check '$cyrillic' --tag SMP --metric 1
"$run" "$exe" dump '$cyrillic' --category 0
"$run" "$exe" dump '$cp1252'
"$run" "$exe" dump '$cjk'
"$run" "$exe" dump '$cyrillic' --category 0 >dump.csv
"$run" "$exe" dump '$cp1252' 2>error-cp1252.txt
"$run" "$exe" dump '$cjk' 2>error-cjk.txt
exit 0
EOF
script -qc 'sh on_console.sh' /dev/null </dev/null >terminal.raw
# The screen's text: cursor moves forward as spaces, other sequences and
# carriage returns dropped.
perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' \
  terminal.raw >terminal.txt

failed=0
for line in \
  "$cyrillic: header: dataset_tag \"SMP\", unit_system \"MET\" (metric)" \
  "$cyrillic: summary: 0 errors, 0 warnings" \
  "0,1,0,Общие,Labour,STD,Site labour,HR,DAY,Skilled labourer,L01,42.5,38,15" \
  "unitrate: $cp1252: cannot open: No such file or directory" \
  "unitrate: $cjk: cannot open: No such file or directory"; do
  if ! grep -qxF "$line" terminal.txt; then
    echo "not on the console: $line" >&2
    failed=1
  fi
done

# Redirected, the bytes as they were: the file's dump as on any system,
# and the arguments as the tool holds them.
"$run" "$exe" dump "$cyrillic" --category 0 >expected.csv
cmp expected.csv dump.csv >&2 || { echo "dump to a file differs from one without a console" >&2; failed=1; }
grep -q '^0,1,0,Общие,' dump.csv || { echo "dump.csv lacks the UTF-8 label" >&2; failed=1; }
printf 'unitrate: Donn\351es.DAT: cannot open: No such file or directory\n' >expected-cp1252.txt
printf 'unitrate: %s: cannot open: No such file or directory\n' "$cjk" >expected-cjk.txt
for name in cp1252 cjk; do
  head -n 1 "error-$name.txt" >"first-$name.txt"
  if ! cmp "expected-$name.txt" "first-$name.txt" >&2; then
    echo "standard error redirected to a file, $name name: other bytes" >&2
    od -c "first-$name.txt" >&2
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "--- the console showed:" >&2
  cat terminal.txt >&2
  exit 1
fi
echo "console text checked"
