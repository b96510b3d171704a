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
# WINEPREFIX defaults to the one that cmake/run-under-wine.sh uses.
set -eu
run_under_wine="$(cd "$(dirname "$0")/../cmake" && pwd)/run-under-wine.sh"
: "${WINEPREFIX:=${TMPDIR:-/tmp}/unitrate-wine-$(id -u)}"
export WINEPREFIX
wineserver="${UNITRATE_WINESERVER:-/usr/lib/wine/wineserver}"

# The server runs in the prefix's directory, which Wine fills on first use.
mkdir -p "$WINEPREFIX"
"$wineserver" -p >/dev/null 2>&1 </dev/null
stop_server() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
}
trap stop_server EXIT
"$run_under_wine" cmd /c exit 0 >/dev/null 2>&1 </dev/null
"$@"
