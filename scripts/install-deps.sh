#!/bin/sh
# Installs the Debian packages that unitrate needs, when any is missing.
# Runs apt-get as root, or through sudo.
#   scripts/install-deps.sh          everything the whole test command needs
#   scripts/install-deps.sh build    only what the default build needs
set -eu

PACKAGES="cmake ninja-build g++ libboost1.81-dev libgtest-dev libgmock-dev libcli11-dev
  libbenchmark-dev libsqlite3-dev"
if [ "${1:-}" != "build" ]; then
# Packaging and portability: pkg-config consumers, Debian packages and
# lintian, the MinGW-w64 cross build (with GoogleTest from source) and Wine
# to run its tests.
PACKAGES="$PACKAGES pkgconf dpkg-dev file lintian g++-mingw-w64-x86-64-posix wine64 googletest"
# The fuzzers (clang 14 and its libFuzzer and sanitizer runtimes), the
# coverage report, formatting and clang-tidy.
PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev gcovr clang-format
  clang clang-tidy"
fi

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
$run apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $run apt-get install -y -qq --no-install-recommends $missing
