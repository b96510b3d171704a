#!/bin/sh
# Installs a built tree into a temporary prefix with `cmake --install` and
# builds and runs the consumers against it.
#   check_install.sh BUILD_DIR VERSION [WITH_TOOL]
# VERSION is the project version (0.1.0); WITH_TOOL is 1 when the unitrate
# tool is built, which must then be installed too.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-prefix-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
[ -f "$prefix/include/unitrate.h" ] || { echo "header not installed" >&2; exit 1; }
library="$(find "$prefix" -name libunitrate.so | head -n 1)"
[ -n "$library" ] || { echo "libunitrate.so not installed" >&2; exit 1; }
libdir="$(dirname "$library")"
# The versioned file, the SONAME link to it, and the link for the linker.
[ -f "$libdir/libunitrate.so.$2" ] && [ ! -L "$libdir/libunitrate.so.$2" ] ||
  { echo "no versioned library file" >&2; exit 1; }
[ "$(readlink "$libdir/libunitrate.so.${2%%.*}")" = "libunitrate.so.$2" ] ||
  { echo "libunitrate.so.${2%%.*} is not a link to the versioned file" >&2; exit 1; }
soname="$(readelf -dW "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
[ "$soname" = "libunitrate.so.${2%%.*}" ] || { echo "SONAME is '$soname'" >&2; exit 1; }
# The manual pages of the library and the file format; one page for both
# functions, under either name.
man="$prefix/share/man"
for page in man3/unitrate.3 man5/unitrate.5; do
  [ -f "$man/$page" ] || { echo "$page not installed" >&2; exit 1; }
done
for link in load_unit_rate_data get_unit_rate_data; do
  [ "$(readlink "$man/man3/$link.3")" = unitrate.3 ] ||
    { echo "man3/$link.3 is not a link to unitrate.3" >&2; exit 1; }
done
if [ "${3:-0}" = "1" ]; then
  [ -x "$prefix/bin/unitrate" ] || { echo "the unitrate tool is not installed" >&2; exit 1; }
  [ -f "$man/man1/unitrate.1" ] || { echo "man1/unitrate.1 not installed" >&2; exit 1; }
  [ -f "$prefix/share/bash-completion/completions/unitrate" ] ||
    { echo "the bash completion is not installed" >&2; exit 1; }
  # Its RUNPATH holds no empty or relative entry, nor does the library's.
  sh "$here/check_runpath.sh" "$prefix/bin/unitrate" "$library" || exit 1
  # The installed tool finds the installed library (through its RUNPATH).
  [ "$("$prefix/bin/unitrate" --version)" = "unitrate $2" ] ||
    { echo "the installed tool does not run" >&2; exit 1; }
fi
"$here/check_consumers.sh" "$prefix"
