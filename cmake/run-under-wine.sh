#!/bin/sh
# Runs a Windows program under Wine, quietly. WINEPREFIX defaults to
# out/wineprefix of this source tree, which the x86 and x64 builds share;
# Wine creates it on the first run (slow), later runs reuse it. A prefix
# made by wine64 runs 32-bit programs too (through wine32).
set -eu
wine="${UNITRATE_WINE:-/usr/lib/wine/wine64}"
: "${WINEPREFIX:=$(cd "$(dirname "$0")/.." && pwd)/out/wineprefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$wine" "$@"
