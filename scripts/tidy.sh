#!/bin/sh
# Runs clang-tidy (checks in .clang-tidy) over the library's and the
# tool's sources, with clang's compile commands from a configure-only tree
# in out/tidy. Fails on any finding.
#   scripts/tidy.sh [FILE...]   (default: every src/*.cpp and tools/*.cpp
#                               but src/windows/)
set -eu
cd "$(dirname "$0")/.."
clang_tidy="${CLANG_TIDY:-clang-tidy}"
cmake -S . -B out/tidy -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DUNITRATE_BUILD_TESTS=OFF -DUNITRATE_BUILD_EXAMPLES=OFF \
  -DUNITRATE_BUILD_TOOLS=ON -DUNITRATE_INSTALL=OFF >/dev/null
# src/windows/ holds MinGW-only code (Win32 and winpthread headers), which
# this Linux configuration does not compile.
if [ "$#" -eq 0 ]; then
  set -- $(git ls-files 'src/*.cpp' 'tools/*.cpp' ':!src/windows/*')
fi
jobs="$(nproc 2>/dev/null || echo 2)"
printf '%s\n' "$@" | xargs -P "$jobs" -n 1 "$clang_tidy" -p out/tidy --quiet
echo "clang-tidy: no findings" >&2
