#!/bin/sh
# Renders each manual page with man's warnings on and fails on any warning
# or error: at 80 columns as a terminal shows it, and as lintian checks a
# packaged page (UTF-8, 120 columns). Also checks that the NAME section
# gives the whatis database a name and a description (lexgrog).
#   check_man_pages.sh PAGE...
set -u
command -v man >/dev/null 2>&1 || { echo "man is not installed (package man-db)" >&2; exit 1; }
status=0
for page in "$@"; do
  for form in terminal lintian; do
    if [ "$form" = terminal ]; then
      messages="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    else
      messages="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=120 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    fi
    if [ -n "$messages" ]; then
      printf '%s (%s):\n%s\n' "$page" "$form" "$messages" >&2
      status=1
    fi
  done
  LC_ALL=C.UTF-8 lexgrog "$page" >/dev/null || {
    echo "$page: lexgrog finds no whatis entry in NAME" >&2
    status=1
  }
done
[ "$status" -eq 0 ] && echo "man pages render without warnings: $*"
exit "$status"
