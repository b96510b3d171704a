#!/bin/sh
# Runs a command (the ctest of a Windows build) beside a Wine server that
# stays up for the whole run, and stops the server afterwards.
#
# Started here, outside the command, with all its output sent to
# /dev/null, the server and Wine's services do not inherit the command's
# output pipes: started by the first test instead, they would keep ctest's
# output pipe open and ctest would wait for them. One server for the whole
# run also spares every test Wine's start-up. The prefix, made by wine64 on
# first use, runs 32- and 64-bit programs alike.
#   scripts/with-wine.sh COMMAND [ARGUMENT...]
# WINEPREFIX defaults to the one that cmake/run-under-wine.sh uses. A
# server already running in it is used, and left running.
set -eu
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
run_under_wine="$source_dir/cmake/run-under-wine.sh"
: "${WINEPREFIX:=$source_dir/out/wineprefix}"
export WINEPREFIX
wineserver="${UNITRATE_WINESERVER:-/usr/lib/wine/wineserver}"

# The server runs in the prefix's directory, which Wine fills on first use.
mkdir -p "$WINEPREFIX"
if "$wineserver" -p >/dev/null 2>&1 </dev/null; then
  stop_server() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
  }
  trap stop_server EXIT
fi
"$run_under_wine" cmd /c exit 0 >/dev/null 2>&1 </dev/null
"$@"
