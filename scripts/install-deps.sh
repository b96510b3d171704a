#!/bin/sh
# Installs the Debian packages that unitrate needs, when any is missing.
# Runs apt-get as root, or through sudo.
#   scripts/install-deps.sh          everything the whole test command needs
#   scripts/install-deps.sh build    only what the default build needs
#   scripts/install-deps.sh quick    what scripts/test.sh quick needs
set -eu

PACKAGES="cmake ninja-build g++ libboost1.81-dev libgtest-dev libgmock-dev libcli11-dev libre2-dev
  libbenchmark-dev libsqlite3-dev"
# The quick test level: the format check and clang-tidy, and what the
# suite runs besides the build (man, lexgrog, jq, pkg-config, and the
# sqlite3 shell of the manual page's examples).
QUICK_PACKAGES="clang-format clang clang-tidy man-db jq pkgconf sqlite3"
case "${1:-}" in
build) ;;
quick) PACKAGES="$PACKAGES $QUICK_PACKAGES" ;;
*)
# Packaging and portability: pkg-config consumers, Debian packages and
# lintian, the MinGW-w64 cross builds for x64 and x86 (clang-14 and lld-14,
# below, over the runtime of the MinGW-w64 GCC; GoogleTest from source)
# and Wine to run their tests: wine64, and wine32 from the i386
# architecture for 32-bit programs.
PACKAGES="$PACKAGES pkgconf dpkg-dev file lintian googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine32:i386"
# The manual page test renders the pages with man and reads their NAME
# with lexgrog (both from man-db).
PACKAGES="$PACKAGES man-db"
# unitrate.lib for Microsoft linkers (llvm-dlltool), the PDBs' tests
# (llvm-readobj, llvm-pdbutil, llvm-symbolizer), lld for the Windows
# builds and for a host built the way a Microsoft toolchain builds it
# (clang-14, below, and lld-link). lld as well: clang 14 finds the
# linker that -fuse-ld=lld names only as /usr/bin/ld.lld, which lld-14
# alone does not install.
PACKAGES="$PACKAGES llvm-14 lld-14 lld"
# The fuzzers (clang 14 and its libFuzzer and sanitizer runtimes), the
# coverage report, formatting and clang-tidy.
PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev gcovr clang-format
  clang clang-tidy"
# jq, for the test that a JSON dump survives a standard JSON tool; the
# sqlite3 shell, which the tool benchmark (bench/tool_build_dump.sh) runs
# beside unitrate and the manual page's examples run.
PACKAGES="$PACKAGES jq sqlite3"
# Chromium, in which the test of diff --summary's HTML page renders it.
PACKAGES="$PACKAGES chromium"
;;
esac

missing=""
for package in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  echo "Missing packages:$missing (run this script as root to install them)" >&2
  exit 1
fi
# wine32 is an i386 package: that architecture must be known to dpkg
# before apt-get update, which then fetches its package lists too.
case "$missing" in
  *:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || $run dpkg --add-architecture i386
    ;;
esac
$run apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $run apt-get install -y -qq --no-install-recommends $missing
