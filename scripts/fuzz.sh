#!/bin/sh
# Builds the libFuzzer targets (preset fuzz) and runs each of them, both
# at once, from a seed corpus that the library's writer makes.
#
#   scripts/fuzz.sh            each target for 60 seconds (the test command)
#   scripts/fuzz.sh SECONDS    each target for SECONDS
#   scripts/fuzz.sh 0          until stopped (Ctrl-C)
#
# Fails when a target finds anything: a crash, a sanitizer report, a failed
# property check, a leak, an input that runs longer than 10 s. Findings
# are saved under out/fuzz/findings/; the corpus grown by earlier runs is
# kept under out/fuzz/corpus/ and reused.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Absolute paths: the fuzzers work in a scratch directory of their own.
build="$PWD/out/fuzz"
seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/unitrate_make_seed_corpus" "$seeds" >/dev/null

# Symbolized stack traces in reports, where the symbolizer is installed.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer-14 >/dev/null 2>&1; then
  ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14)
  export ASAN_SYMBOLIZER_PATH
fi

status=0
pids=""
for target in load lookup; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  echo "== fuzzing the $target target for ${seconds}s (0: until stopped) ==" >&2
  "$build/fuzz/unitrate_${target}_fuzzer" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$seeds/$target" \
    >"$build/$target-fuzzer.log" 2>&1 &
  pids="$pids $!"
done
echo "progress: tail -f $build/load-fuzzer.log $build/lookup-fuzzer.log" >&2
for pid in $pids; do
  wait "$pid" || status=1
done
for target in load lookup; do
  if grep -q -E "ERROR|SUMMARY|check failed" "$build/$target-fuzzer.log"; then status=1; fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/$target-fuzzer.log" |
    sed "s/^/$target: /" >&2 || true
done
if [ "$status" -ne 0 ]; then
  echo "The fuzzers found a problem; see out/fuzz/*-fuzzer.log and out/fuzz/findings/" >&2
  for target in load lookup; do tail -n 40 "$build/$target-fuzzer.log" >&2; done
  exit 1
fi
echo "Fuzzing found nothing." >&2
