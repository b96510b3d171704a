#!/bin/sh
# Checks unitrate.dll with objdump: it is named unitrate.dll, exports
# exactly load_unit_rate_data and get_unit_rate_data under those plain
# names, and imports only from system DLLs (the C++ runtime, libgcc and
# winpthread are linked in).
#   check_dll.sh OBJDUMP unitrate.dll
set -eu
objdump="$1"
dll="$2"
status=0
headers="$("$objdump" -p "$dll")"

name="$(printf '%s\n' "$headers" | sed -n 's/^Name[[:space:]]*[0-9a-f]* //p')"
if [ "$name" != "unitrate.dll" ]; then
  echo "export directory names '$name', not unitrate.dll" >&2
  status=1
fi

exports="$(printf '%s\n' "$headers" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
if [ "$exports" != "get_unit_rate_data load_unit_rate_data " ]; then
  echo "unexpected exports: '$exports'" >&2
  status=1
fi

imports="$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)"
for import in $imports; do
  case "$(printf '%s' "$import" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) echo "imports from a non-system DLL: $import" >&2; status=1 ;;
  esac
done
[ -n "$imports" ] || { echo "no imports found: objdump output not understood" >&2; status=1; }
exit $status
