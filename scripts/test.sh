#!/bin/sh
# Builds and runs the whole test suite: once as a normal build with
# warnings as errors, once under AddressSanitizer and UBSan.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs="${UNITRATE_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"

for preset in dev asan; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "All tests passed." >&2
