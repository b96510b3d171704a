#!/bin/sh
# Builds two tiny hosts against an installed unitrate and runs them: one
# through the CMake package (find_package), one through pkg-config and a
# plain compiler call. Each must load and look up through the installed
# shared library, not some other copy.
#
#   check_consumers.sh PREFIX            an install made with --prefix PREFIX
#   check_consumers.sh --sysroot ROOT    packages unpacked into ROOT (prefix /usr)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

if [ "$1" = "--sysroot" ]; then
  sysroot="$(cd "$2" && pwd)"
  prefix="$sysroot/usr"
else
  sysroot=""
  prefix="$(cd "$1" && pwd)"
fi
cc="${CC:-cc}"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-consumers-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Runs a consumer in an empty directory; it must resolve libunitrate.so.0
# inside the prefix.
run_consumer() {
  program="$1"
  resolved="$(ldd "$program" | awk '/libunitrate\.so/ {print $3}')"
  [ -n "$resolved" ] && resolved="$(realpath "$resolved")"
  case "$resolved" in
    "$prefix"/*) ;;
    *) echo "$program: libunitrate resolves to '$resolved', not under $prefix" >&2; exit 1 ;;
  esac
  mkdir "$work/run-$(basename "$program")"
  (cd "$work/run-$(basename "$program")" && "$program")
}

echo "-- CMake consumer" >&2
cmake -S "$here/cmake_consumer" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
run_consumer "$work/cmake/consumer"

echo "-- pkg-config consumer" >&2
pc_file="$(find "$prefix" -name unitrate.pc -path '*/pkgconfig/*' | head -n 1)"
[ -n "$pc_file" ] || { echo "no unitrate.pc under $prefix" >&2; exit 1; }
PKG_CONFIG_LIBDIR="$(dirname "$pc_file")"
export PKG_CONFIG_LIBDIR
unset PKG_CONFIG_PATH
if [ -n "$sysroot" ]; then
  # A staged system tree: its /usr paths are found below the root, and
  # must not be dropped as the machine's own system directories.
  PKG_CONFIG_SYSROOT_DIR="$sysroot" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1
  export PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_ALLOW_SYSTEM_CFLAGS PKG_CONFIG_ALLOW_SYSTEM_LIBS
fi
cflags="$(pkg-config --cflags unitrate)"
libs="$(pkg-config --libs unitrate)"
libdir="$(pkg-config --libs-only-L unitrate | sed 's/^ *-L//; s/ *$//')"
echo "pkg-config --cflags --libs unitrate: $cflags $libs" >&2
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Werror $cflags -o "$work/pkgconfig-consumer" "$here/consumer.c" \
  $libs -Wl,-rpath,"$libdir"
run_consumer "$work/pkgconfig-consumer"
