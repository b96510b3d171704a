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
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/.."
clang_tidy="${CLANG_TIDY:-clang-tidy}"
main_file_checks="-*,misc-unused-using-decls,misc-unused-alias-decls"

# One clang-tidy run of those below: a source file, the unified file of
# the command-line files, or one of those for the main-file checks alone.
if [ "${1:-}" = "--one" ]; then
  case "$2" in
    main-file-checks:*) exec "$clang_tidy" -p out/tidy --quiet --checks="$main_file_checks" "${2#*:}" ;;
    out/tidy/unified/*) exec "$clang_tidy" -p out/tidy/unified --quiet "$2" ;;
    *) exec "$clang_tidy" -p out/tidy --quiet "$2" ;;
  esac
fi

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

# The files of each folder of the tool are checked as one translation
# unit that includes them all, as the build compiles them
# (UNITRATE_UNITY_BUILD, which leaves out the two files named here as
# well): what clang-tidy walks in each file is mostly the headers they
# share (CLI11, a header-only library, in every file of cli/: about half a
# minute a file), which it then walks once. The name of such a unit holds
# "UnifiedSource", which has clang's static analyzer treat the included
# files as main files; the checks that look only at the main file (unused
# using-declarations and namespace aliases) run on each file on its own,
# on those that hold a using-declaration or a namespace alias at all (a
# file without the word "using" or a "namespace NAME =" can have no
# finding of theirs, and parsing it again would cost seconds, CLI11 in
# every file of cli/).
unified_dir="out/tidy/unified"
rm -rf "$unified_dir"
mkdir -p "$unified_dir"
unified_list=""
main_file_list=""
for room in $(printf '%s\n' "$@" | sed -n 's|^tools/unitrate/\([^/]*\)/[^/]*\.cpp$|\1|p' | sort -u); do
  files="$(printf '%s\n' "$@" | grep "^tools/unitrate/$room/[^/]*\.cpp$" |
    grep -vxF -e tools/unitrate/formats/number_text.cpp -e tools/unitrate/explain/lookup_explainer.cpp)" || continue
  [ "$(printf '%s\n' "$files" | wc -l)" -ge 2 ] || continue
  unified="$unified_dir/UnifiedSource-$room.cpp"
  for file in $files; do
    echo "#include \"$PWD/$file\"  // NOLINT(bugprone-suspicious-include)"
  done >"$unified"
  # Its compile command: that of one of the files it includes (the tool's
  # files share their flags), naming the unified file instead.
  first="$PWD/$(printf '%s\n' "$files" | head -n 1)"
  awk -v file="\"file\": \"$first\"" '
    /^\{/ { block = ""; keep = 0 }
    { block = block $0 "\n" }
    index($0, file) { keep = 1 }
    /^\}/ { if (keep) printf "%s", block }' out/tidy/compile_commands.json |
    sed -e "s|$first|$PWD/$unified|g" -e 's/^}$/},/' >>"$unified_dir/entries"
  grep -q "$unified" "$unified_dir/entries" ||
    { echo "tidy.sh: no compile command for $first in out/tidy" >&2; exit 2; }
  unified_list="$unified_list $unified"
  # shellcheck disable=SC2086
  main_file_list="$main_file_list $(grep -lE '\<using\>|\<namespace\>[^;{]*=' $files |
    sed 's/^/main-file-checks:/' || true)"
  # shellcheck disable=SC2046
  set -- $(printf '%s\n' "$@" | grep -vxF "$files" || true)
done
if [ -n "$unified_list" ]; then
  { echo "["; sed '$ s/},$/}/' "$unified_dir/entries"; echo "]"; } >"$unified_dir/compile_commands.json"
fi
# The unified files first: they take longest.
# shellcheck disable=SC2086
jobs_list="$(printf '%s\n' $unified_list "$@" $main_file_list)"

# Each run is this script again with --one (below its header).
printf '%s\n' "$jobs_list" | xargs -P "$jobs" -n 1 sh "$self" --one
echo "clang-tidy: no findings" >&2
