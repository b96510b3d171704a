#!/bin/sh
# Builds and runs the whole test suite: once as a normal build with
# warnings as errors, once under AddressSanitizer and UBSan; then the unit
# tests with the portable record decoder, the thread tests under
# ThreadSanitizer and the fuzzers for a minute.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs="${UNITRATE_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The sources are formatted as .clang-format says.
echo "== format ==" >&2
scripts/format.sh --check
echo "== clang-tidy ==" >&2
scripts/tidy.sh

for preset in dev asan; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
# The unit tests once more with the portable record decoder, which the
# x86-64 builds above never take (only the unit tests are built).
echo "== portable ==" >&2
cmake --preset portable >/dev/null
cmake --build --preset portable
ctest --preset portable -j "$jobs"
# The thread tests once more, under ThreadSanitizer (only they are built).
echo "== tsan ==" >&2
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$jobs"

# Both fuzzers at once, briefly (scripts/fuzz.sh 0 runs them until stopped).
echo "== fuzz ==" >&2
scripts/fuzz.sh "${UNITRATE_FUZZ_SECONDS:-60}"

# Packaging and portability: the Debian packages (lintian, and consumers
# built against them unpacked), then the Windows DLLs for x86 and x64
# cross-built with MinGW-w64 and tested under Wine, beside one Wine server.
echo "== Debian packages ==" >&2
tests/package/check_debian_packages.sh
for preset in windows-x86 windows-x64; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  scripts/with-wine.sh ctest --preset "$preset" -j "$jobs"
done

echo "All tests passed." >&2
