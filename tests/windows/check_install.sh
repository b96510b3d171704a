#!/bin/sh
# Installs the Windows build into a temporary prefix and builds the
# package consumers against it with MinGW-w64: one through the CMake
# package, one through pkg-config and a plain compiler call. Both run under
# Wine with the installed unitrate.dll beside them.
#   check_install.sh BUILD_DIR SOURCE_DIR C_COMPILER TOOLCHAIN_FILE
# with the compiler and CMake toolchain file of the build under test.
set -eu
build_dir="$1"
source_dir="$2"
cc="$3"
toolchain="$4"
run="$source_dir/cmake/run-under-wine.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-windows-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for file in bin/unitrate.dll lib/libunitrate.dll.a lib/unitrate.lib include/unitrate.h \
  lib/cmake/unitrate/unitrateConfig.cmake lib/pkgconfig/unitrate.pc; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

# Runs a consumer in a directory of its own, with the DLL beside it.
run_consumer() {
  dir="$work/run-$1"
  mkdir "$dir"
  cp "$2" "$prefix/bin/unitrate.dll" "$dir/"
  (cd "$dir" && "$run" "./$(basename "$2")")
}

echo "-- CMake consumer (Windows)" >&2
cmake -S "$source_dir/tests/package/cmake_consumer" -B "$work/cmake" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -Dunitrate_DIR="$prefix/lib/cmake/unitrate" \
  >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
run_consumer cmake "$work/cmake/consumer.exe"

echo "-- pkg-config consumer (Windows)" >&2
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR
unset PKG_CONFIG_PATH
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -Werror $(pkg-config --cflags unitrate) \
  -o "$work/pkgconfig-consumer.exe" "$source_dir/tests/package/consumer.c" \
  $(pkg-config --libs unitrate)
run_consumer pkgconfig "$work/pkgconfig-consumer.exe"
