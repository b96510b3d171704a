#!/bin/sh
# Fails when an ELF file's RPATH or RUNPATH has an empty entry or one that
# is relative to the current directory: the loader would look for the
# file's libraries in whatever directory it is run from. Absolute entries
# and those starting with $ORIGIN (the file's own directory) pass.
#   check_runpath.sh FILE...
set -eu
status=0
for file in "$@"; do
  [ -f "$file" ] || { echo "$file: no such file" >&2; status=1; continue; }
  paths="$(readelf -dW "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')"
  [ -n "$paths" ] || continue
  # One entry a line; a trailing ':' is an empty entry too.
  entries="$(printf '%s:\n' "$paths" | sed 's/:$//' | tr ':' '\n')"
  printf '%s\n' "$paths" | grep -q '::\|^:\|:$' && {
    echo "$file: RUNPATH [$paths] has an empty entry (the current directory)" >&2
    status=1
  }
  for entry in $entries; do
    case $entry in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *)
        echo "$file: RUNPATH [$paths] has the relative entry '$entry'" >&2
        status=1
        ;;
    esac
  done
done
exit $status
