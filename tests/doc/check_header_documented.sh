#!/bin/sh
# Checks that the library's manual page names every function and every
# constant of the public header, so that a new result or macro is not left
# out of it. The include guard and UNITRATE_API are not for the reader.
#   check_header_documented.sh HEADER MAN_PAGE
set -u
header="$1"
man_page="$2"
names="$(sed -n 's/^#define \(UNITRATE_[A-Z0-9_]*\).*/\1/p' "$header" | grep -vx 'UNITRATE_H\|UNITRATE_API')
$(sed -n 's/^UNITRATE_API [A-Za-z_ ]*[ *]\([a-z_]*\)(.*/\1/p' "$header")"
[ -n "$names" ] || { echo "$header: no names found" >&2; exit 2; }
status=0
for name in $names; do
  grep -q "\\b$name\\b" "$man_page" || { echo "$man_page does not name $name" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "$man_page names all of:" $names
exit "$status"
