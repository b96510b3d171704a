#!/bin/sh
# Checks that the table of build options in a document has one row for
# each cache option that the build defines (option() or set(... CACHE)
# of a UNITRATE_ name in CMakeLists.txt and the build's modules
# cmake/Unitrate*.cmake; the toolchain files' own settings are not build
# options), and no row for an option that it no longer defines.
#   check_build_options.sh SOURCE_DIR DOCUMENT
set -u
source_dir="$1"
document="$2"
defined="$(cat "$source_dir/CMakeLists.txt" "$source_dir"/cmake/Unitrate*.cmake |
  sed -n 's/^ *option(\(UNITRATE_[A-Z0-9_]*\).*/\1/p; s/^ *set(\(UNITRATE_[A-Z0-9_]*\) .*CACHE.*/\1/p' |
  sort -u)"
[ -n "$defined" ] || { echo "$source_dir: no UNITRATE_ options found" >&2; exit 2; }
documented="$(sed -n 's/^| `\(UNITRATE_[A-Z0-9_]*\)`.*/\1/p' "$document" | sort -u)"
status=0
for name in $defined; do
  echo "$documented" | grep -qx "$name" || { echo "$document: no row for $name" >&2; status=1; }
done
for name in $documented; do
  echo "$defined" | grep -qx "$name" || { echo "$document: $name is not a build option" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "$document documents every build option:" $defined
exit "$status"
