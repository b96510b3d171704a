#!/bin/sh
# Formats every C and C++ file of the project with clang-format, in place.
#   scripts/format.sh           format
#   scripts/format.sh --check   change nothing; fail if a file is not formatted
set -eu
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
files="$(git ls-files '*.c' '*.h' '*.cpp' '*.hpp')"
# shellcheck disable=SC2086
case "${1:-}" in
  --check) "$clang_format" --style=file --dry-run --Werror $files ;;
  "") "$clang_format" --style=file -i $files ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
