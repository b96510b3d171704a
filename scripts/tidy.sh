#!/bin/sh
# Runs clang-tidy (checks in .clang-tidy) over the library's and the
# tool's sources, with clang's compile commands from a configure-only tree
# in out/tidy. Fails on any finding.
#   scripts/tidy.sh [FILE...]        (default: every src/*.cpp and
#                                    tools/*.cpp but src/windows/)
#   scripts/tidy.sh --changed [BASE] the .cpp files of those changed since
#                                    the fork from BASE (default: main, or
#                                    UNITRATE_BASE), committed or not, and
#                                    those that include a changed header
set -eu
cd "$(dirname "$0")/.."
clang_tidy="${CLANG_TIDY:-clang-tidy}"

# The files of src/ and tools/ changed since the fork from $1, in the
# working tree (committed, staged or not, and new files).
changed_since() {
  fork="$(git merge-base "$1" HEAD)"
  {
    git diff --name-only --diff-filter=d "$fork" -- src tools
    git ls-files --others --exclude-standard -- src tools
  } | sort -u
}

# The .cpp files among $@ and those that include, directly or through
# other headers, a header among them. A header is matched by its file
# name, as the sources include it by a path that ends in it; a header of
# the same name elsewhere only adds files to check.
cpp_files_reached_by() {
  reached="$(printf '%s\n' "$@")"
  headers="$(printf '%s\n' "$@" | grep '\.h$' || true)"
  while [ -n "$headers" ]; do
    names="$(printf '%s\n' "$headers" | sed 's|.*/||; s|\.|\\.|g' | paste -sd '|' -)"
    including="$(git grep -l -E "#include \"([^\"]*/)?($names)\"" -- 'src/*.h' 'src/*.cpp' \
      'tools/*.h' 'tools/*.cpp')" || true
    headers="$(printf '%s\n' "$including" | grep '\.h$' |
      grep -vxF "$reached" || true)"
    reached="$(printf '%s\n%s\n' "$reached" "$including" | grep . | sort -u)"
  done
  printf '%s\n' "$reached" | grep '\.cpp$' | grep -v '^src/windows/' || true
}

if [ "${1:-}" = "--changed" ]; then
  base="${2:-${UNITRATE_BASE:-main}}"
  # shellcheck disable=SC2046
  set -- $(cpp_files_reached_by $(changed_since "$base"))
  if [ "$#" -eq 0 ]; then
    echo "clang-tidy: no source of src/ or tools/ changed since $base" >&2
    exit 0
  fi
  echo "clang-tidy: $# files changed since $base or reached by a changed header" >&2
elif [ "$#" -eq 0 ]; then
  # src/windows/ holds MinGW-only code (Win32 and winpthread headers),
  # which this Linux configuration does not compile.
  # shellcheck disable=SC2046
  set -- $(git ls-files 'src/*.cpp' 'tools/*.cpp' ':!src/windows/*')
fi

cmake -S . -B out/tidy -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DUNITRATE_BUILD_TESTS=OFF -DUNITRATE_BUILD_EXAMPLES=OFF \
  -DUNITRATE_BUILD_TOOLS=ON -DUNITRATE_INSTALL=OFF -DUNITRATE_UNITY_BUILD=OFF >/dev/null
jobs="$(nproc 2>/dev/null || echo 2)"
printf '%s\n' "$@" | xargs -P "$jobs" -n 1 "$clang_tidy" -p out/tidy --quiet
echo "clang-tidy: no findings" >&2
