#!/bin/sh
# Lookup speed of the x86 and x64 Windows DLLs under Wine beside the native
# shared library, in one run: bench/lookup_timing.cpp built three times
# against the builds of the dev, windows-x86 and windows-x64 presets (build
# those first), each run pinned to one core. A figure, not a test; Google
# Benchmark is not there for the cross builds.
#   bench/wine_lookup_timing.sh [CORE]   (default core 1)
set -eu
cd "$(dirname "$0")/.."
core="${1:-1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-wine-timing-XXXXXX")"
trap 'rm -rf "$work"' EXIT
source="bench/lookup_timing.cpp"

g++ -std=c++20 -O2 -Iinclude "$source" -Lout/dev/src -lunitrate -Wl,-rpath,"$PWD/out/dev/src" \
  -o "$work/native"
for arch in x86 x64; do
  case "$arch" in
    x86) cxx=i686-w64-mingw32-g++-posix ;;
    x64) cxx=x86_64-w64-mingw32-g++-posix ;;
  esac
  mkdir "$work/$arch"
  "$cxx" -std=c++20 -O2 -Iinclude "$source" "out/windows-$arch/src/libunitrate.dll.a" -static \
    -o "$work/$arch/lookup_timing.exe"
  cp "out/windows-$arch/src/unitrate.dll" "$work/$arch/"
done

# Each run writes its rate file into the directory it starts in.
mkdir "$work/run"
cd "$work/run"
printf 'native: '
taskset -c "$core" "$work/native"
for arch in x86 x64; do
  printf 'wine %s: ' "$arch"
  "$OLDPWD/scripts/with-wine.sh" taskset -c "$core" "$OLDPWD/cmake/run-under-wine.sh" \
    "$work/$arch/lookup_timing.exe"
done
