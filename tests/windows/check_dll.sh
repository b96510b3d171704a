#!/bin/sh
# Checks unitrate.dll with objdump: it is a DLL for the expected machine,
# named unitrate.dll, exports exactly load_unit_rate_data and
# get_unit_rate_data under those plain names (no leading underscore, no
# @N of stdcall), and imports from KERNEL32.dll and msvcrt.dll only (the
# C++ runtime and libgcc are linked in).
#   check_dll.sh OBJDUMP unitrate.dll pei-i386|pei-x86-64
set -eu
objdump="$1"
dll="$2"
format="$3"
status=0
headers="$("$objdump" -p "$dll")"

found_format="$(printf '%s\n' "$headers" | sed -n 's/.*file format //p' | head -n 1)"
if [ "$found_format" != "$format" ]; then
  echo "file format '$found_format', not $format" >&2
  status=1
fi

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

imports="$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' |
  tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')"
if [ "$imports" != "kernel32.dll msvcrt.dll " ]; then
  echo "imports from '$imports', not exactly KERNEL32.dll and msvcrt.dll" >&2
  status=1
fi
exit $status
