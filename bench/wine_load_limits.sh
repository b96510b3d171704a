#!/bin/sh
# How many records the x86 DLL holds in a 32-bit process under Wine: for
# a plain host (2 GB of address space) and one linked
# --large-address-aware (4 GB under 64-bit Windows and Wine), the largest
# file that loads completely (result 1), found by halving the interval
# between a size that loads and one that does not down to STEP records,
# with the process's private bytes before and after each load
# (bench/wine_load_limit_host.c). A measurement, not a test.
#   bench/wine_load_limits.sh [STEP]   (default 100000 records)
# Needs the windows-x86 build (its unitrate.dll) and the default build's
# unitrate_bench_generate. The files are the benchmarks' "mixed" records,
# made 1,000,000 at a time (seeds 1, 2, ...) and joined; the largest
# takes about 4.5 GB of disk in TMPDIR while the script runs.
set -eu
cd "$(dirname "$0")/.."
step="${1:-100000}"
dll=out/windows-x86/src/unitrate.dll
generator=out/default/bench/unitrate_bench_generate
if [ ! -f "$dll" ] || [ ! -x "$generator" ]; then
  echo "build the windows-x86 preset and the default preset's unitrate_bench_generate first" >&2
  exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-load-limits-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Interrupted, too: the files take gigabytes.
trap 'exit 130' INT TERM
mkdir "$work/run"
cp "$dll" "$work/"
for host in plain laa; do
  flags=""
  [ "$host" = laa ] && flags="-Wl,--large-address-aware"
  # shellcheck disable=SC2086
  i686-w64-mingw32-gcc-posix -O2 -Wall bench/wine_load_limit_host.c -o "$work/$host.exe" -static \
    $flags -lpsapi
done

record_size=153
per_chunk=1000000
# The records of chunk K (seed K+1) without the file's 8-byte header.
chunk() {
  file="$work/chunk$1"
  if [ ! -f "$file" ]; then
    "$generator" "$per_chunk" "$(($1 + 1))" mixed "$work/generated"
    [ -f "$work/header" ] || head -c 8 "$work/generated" >"$work/header"
    tail -c +9 "$work/generated" >"$file"
    rm "$work/generated"
  fi
  echo "$file"
}

# UCE.DAT of RECORDS records in the run directory.
make_file() {
  chunk 0 >/dev/null
  cp "$work/header" "$work/run/UCE.DAT"
  k=0
  while [ $(((k + 1) * per_chunk)) -le "$1" ]; do
    cat "$(chunk "$k")" >>"$work/run/UCE.DAT"
    k=$((k + 1))
  done
  rest=$(($1 - k * per_chunk))
  [ "$rest" -eq 0 ] || head -c $((rest * record_size)) "$(chunk "$k")" >>"$work/run/UCE.DAT"
}

# One load of RECORDS records by HOST: prints the host's line, and
# succeeds when the load gave 1.
measure() {
  make_file "$2"
  line="$(cd "$work/run" && "$OLDPWD/scripts/with-wine.sh" \
    "$OLDPWD/cmake/run-under-wine.sh" "$work/$1.exe" "$work/unitrate.dll")"
  printf '%-5s %10d records: %s\n' "$1" "$2" "$line"
  case "$line" in "result 1,"*) return 0 ;; *) return 1 ;; esac
}

# Halves [LOW, HIGH] for HOST, LOW loading and HIGH not, down to STEP.
search() {
  host="$1" low="$2" high="$3"
  measure "$host" "$low" || { echo "$host: $low records do not load; start lower" >&2; return 1; }
  ! measure "$host" "$high" || { echo "$host: $high records load; start higher" >&2; return 1; }
  while [ $((high - low)) -gt "$step" ]; do
    middle=$(((low + high) / 2 / step * step))
    [ "$middle" -gt "$low" ] || middle=$((low + step))
    if measure "$host" "$middle"; then low="$middle"; else high="$middle"; fi
  done
  echo "$host: $low records load, $high do not"
}

search plain 12000000 15000000
search laa 20000000 30000000
