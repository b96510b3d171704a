#!/bin/sh
# The whole test command, the one CI runs on a fresh Debian 12 machine.
# After installing what is missing (scripts/install-deps.sh), in order:
#   1. format      every C and C++ file as .clang-format says
#   2. clang-tidy  src/ and tools/ (scripts/tidy.sh), no finding allowed
#   3. dev         the whole suite, warnings as errors
#   4. asan        the whole suite under AddressSanitizer and UBSan
#   5. portable    the unit tests with the portable record decoder
#   6. tsan        the thread tests under ThreadSanitizer
#   7. fuzz        both libFuzzer targets side by side, 60 s
#                  (UNITRATE_FUZZ_SECONDS changes that)
#   8. packages    the Debian packages: lintian, contents, consumers
#   9. windows     the x86 and x64 builds cross-compiled with MinGW-w64,
#                  their tests under Wine (scripts/with-wine.sh)
# UNITRATE_TEST_JOBS sets ctest's parallelism (default: every CPU).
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
