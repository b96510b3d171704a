#!/bin/sh
# The test command, in steps that run alone or together. With no step
# named it runs the whole command, the one CI runs on a fresh Debian 12
# machine, after installing what is missing (scripts/install-deps.sh).
#
#   scripts/test.sh                 every step of the whole command, in order
#   scripts/test.sh STEP...         only these steps (a level names its steps)
#   scripts/test.sh --skip STEP     the steps but STEP (repeatable; also --skip=STEP)
#   scripts/test.sh --list          the steps and the levels
#
# The whole command (level "all"), in order:
#   format        every C and C++ file as .clang-format says
#   tidy          clang-tidy on src/ and tools/ (scripts/tidy.sh), no finding allowed
#   dev           the whole suite, warnings as errors
#   asan          the whole suite under AddressSanitizer and UBSan
#   portable      the unit tests with the portable record decoder
#   tsan          the thread tests under ThreadSanitizer
#   fuzz          both libFuzzer targets side by side, 60 s
#                 (UNITRATE_FUZZ_SECONDS changes that)
#   packages      the Debian packages: lintian, contents, consumers
#   windows-x86   the x86 build cross-compiled with MinGW-w64, its tests
#                 under Wine (scripts/with-wine.sh)
#   windows-x64   the same for x64 ("windows" names both)
# The contributor's loop (level "quick"), a few minutes on two cores:
#   format        as above
#   tidy-changed  clang-tidy on the files changed against main, committed
#                 or not (scripts/tidy.sh --changed; UNITRATE_BASE changes
#                 the branch)
#   quick-suite   the quick preset: the dev build without the benchmarks,
#                 its tests but those labelled slow
#
# Each step prints the seconds it took, and the run ends with them all.
# UNITRATE_TEST_JOBS sets ctest's parallelism (default: twice the CPUs).
set -eu
cd "$(dirname "$0")/.."

all_steps="format tidy dev asan portable tsan fuzz packages windows-x86 windows-x64"
quick_steps="format tidy-changed quick-suite"

usage() {
  echo "usage: scripts/test.sh [STEP | quick | all]... [--skip STEP]... | --list" >&2
  exit 2
}

list_steps() {
  cat <<'EOF'
all (the default): format tidy dev asan portable tsan fuzz packages windows-x86 windows-x64
quick:             format tidy-changed quick-suite

format        every C and C++ file as .clang-format says
tidy          clang-tidy on src/ and tools/, no finding allowed
tidy-changed  clang-tidy on the files changed against main (UNITRATE_BASE)
quick-suite   the quick preset: dev without benchmarks, its tests but the slow ones
dev           the whole suite, warnings as errors
asan          the whole suite under AddressSanitizer and UBSan
portable      the unit tests with the portable record decoder
tsan          the thread tests under ThreadSanitizer
fuzz          both libFuzzer targets side by side (UNITRATE_FUZZ_SECONDS, default 60)
packages      the Debian packages: lintian, contents, consumers
windows-x86   the x86 MinGW-w64 build, its tests under Wine
windows-x64   the x64 MinGW-w64 build, its tests under Wine
windows       both Windows steps
EOF
}

# The steps that a word of the command line names: a step, a level, or
# "windows" for both Windows steps.
expand() {
  case "$1" in
    all) echo "$all_steps" ;;
    quick) echo "$quick_steps" ;;
    windows) echo "windows-x86 windows-x64" ;;
    *)
      case " $all_steps $quick_steps " in
        *" $1 "*) echo "$1" ;;
        *) echo "scripts/test.sh: no step '$1' (scripts/test.sh --list)" >&2; return 1 ;;
      esac
      ;;
  esac
}

chosen=""
skipped=""
while [ "$#" -gt 0 ]; do
  case "$1" in
    --list) list_steps; exit 0 ;;
    --skip) [ "$#" -ge 2 ] || usage; skipped="$skipped $(expand "$2")" || exit 2; shift ;;
    --skip=*) skipped="$skipped $(expand "${1#--skip=}")" || exit 2 ;;
    -*) usage ;;
    *) chosen="$chosen $(expand "$1")" || exit 2 ;;
  esac
  shift
done
[ -n "$chosen" ] || chosen="$all_steps"
# Each step once, in the order first named, but those left out.
steps=""
for step in $chosen; do
  case " $skipped $steps " in *" $step "*) continue ;; esac
  steps="$steps $step"
done
[ -n "$steps" ] || { echo "scripts/test.sh: every step left out" >&2; exit 2; }

# What the chosen steps need: the quick level needs no cross compiler,
# Wine, fuzzer or packaging tools.
needs_all=false
for step in $steps; do
  case " $quick_steps " in *" $step "*) ;; *) needs_all=true ;; esac
done
if $needs_all; then scripts/install-deps.sh; else scripts/install-deps.sh quick; fi

# Twice the CPUs: many tests spend their time waiting on a child process,
# a pipe, a browser or the Wine server rather than computing.
jobs="${UNITRATE_TEST_JOBS:-$((2 * $(nproc 2>/dev/null || echo 2)))}"

# One preset: configure, build (its build preset says which targets), and
# its tests; the Windows ones beside one Wine server.
preset_suite() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  case "$1" in
    windows-*) scripts/with-wine.sh ctest --preset "$1" -j "$jobs" ;;
    *) ctest --preset "$1" -j "$jobs" ;;
  esac
}

run_step() {
  case "$1" in
    format) scripts/format.sh --check ;;
    tidy) scripts/tidy.sh ;;
    tidy-changed) scripts/tidy.sh --changed ;;
    quick-suite) preset_suite quick ;;
    # dev and asan: the whole suite; portable and tsan: only the unit
    # tests and the thread tests are built (their build presets say so).
    dev | asan | portable | tsan) preset_suite "$1" ;;
    # Both fuzzers at once, briefly (scripts/fuzz.sh 0 runs them until
    # stopped).
    fuzz) scripts/fuzz.sh "${UNITRATE_FUZZ_SECONDS:-60}" ;;
    # The Debian packages (lintian, and consumers built against them
    # unpacked).
    packages) tests/package/check_debian_packages.sh ;;
    windows-x86 | windows-x64) preset_suite "$1" ;;
  esac
}

# The seconds each step took, printed as the run goes and at its end (also
# when a step fails).
times=""
current=""
run_start=$(date +%s)
summary() {
  status=$?
  [ -n "$current" ] && times="$times
  $current: failed after $(($(date +%s) - step_start)) s"
  printf 'Steps and seconds:%s\n  total: %s s\n' "$times" "$(($(date +%s) - run_start))" >&2
  exit "$status"
}
trap summary EXIT
for step in $steps; do
  echo "== $step ==" >&2
  current="$step"
  step_start=$(date +%s)
  run_step "$step"
  seconds=$(($(date +%s) - step_start))
  current=""
  times="$times
  $step: $seconds s"
  echo "== $step: $seconds s ==" >&2
done
echo "All steps passed:$steps" >&2
