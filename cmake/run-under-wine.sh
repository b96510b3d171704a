#!/bin/sh
# Runs a Windows program under Wine, quietly. WINEPREFIX defaults to a
# prefix of its own under the temporary directory; Wine creates it on the
# first run (slow), later runs reuse it.
set -eu
wine="${UNITRATE_WINE:-/usr/lib/wine/wine64}"
: "${WINEPREFIX:=${TMPDIR:-/tmp}/unitrate-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$wine" "$@"
