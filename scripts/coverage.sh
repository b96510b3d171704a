#!/bin/sh
# Line and branch coverage of src/ by the whole test suite (preset
# coverage: a Debug build with gcov instrumentation), reported by gcovr.
#   scripts/coverage.sh    summary on the terminal, HTML in out/coverage/html/
# Branches that only exception unwinding takes are left out of the figure.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=out/coverage
cmake --preset coverage >/dev/null
cmake --build --preset coverage
find "$build" -name '*.gcda' -delete
ctest --preset coverage -j "${UNITRATE_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null

mkdir -p "$build/html"
# Only the library's own objects: src/ is the code measured.
set -- --root . --filter 'src/' --exclude-throw-branches --exclude-unreachable-branches \
  "$build/src"
gcovr "$@" --html-details "$build/html/index.html" >/dev/null
gcovr "$@" --txt --branches --sort-percentage
gcovr "$@" --txt --sort-percentage --print-summary
