#!/bin/sh
# Runs a Windows program under Wine, quietly. WINEPREFIX defaults to
# out/wineprefix of this source tree, which the x86 and x64 builds share;
# Wine creates it on the first run (slow), later runs reuse it. A prefix
# made by wine64 runs 32-bit programs too (through wine32).
#
# A status other than 0 is named on standard error: Wine's own messages
# are silenced, and a program that Wine failed to start then leaves no
# other trace in a test's output.
set -eu
wine="${UNITRATE_WINE:-/usr/lib/wine/wine64}"
: "${WINEPREFIX:=$(cd "$(dirname "$0")/.." && pwd)/out/wineprefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
status=0
"$wine" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "run-under-wine.sh: $(basename "$1") under Wine exited with status $status" >&2
fi
exit "$status"
