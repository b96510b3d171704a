#!/bin/sh
# Checks the PE headers of a shipped binary with objdump: it says Windows
# Vista (6.0) as its subsystem and OS version, the oldest Windows that has
# the functions it imports; it has ASLR (DYNAMIC_BASE) and DEP (NX_COMPAT),
# on x64 high-entropy ASLR too; and, for a program, that it is
# large-address-aware (the flag means nothing in a DLL, which takes the
# host's address space, so "-" leaves it unchecked).
#   check_pe_headers.sh OBJDUMP FILE pei-i386|pei-x86-64 laa|-
set -eu
objdump="$1"
file="$2"
format="$3"
laa="$4"
status=0
headers="$("$objdump" -p "$file")"

field() {
  printf '%s\n' "$headers" | sed -n "s/^$1[[:space:]]*//p" | head -n 1
}
for name in MajorSubsystemVersion MajorOSystemVersion; do
  if [ "$(field $name)" != 6 ]; then
    echo "$file: $name is '$(field $name)', not 6" >&2
    status=1
  fi
done
for name in MinorSubsystemVersion MinorOSystemVersion; do
  if [ "$(field $name)" != 0 ]; then
    echo "$file: $name is '$(field $name)', not 0" >&2
    status=1
  fi
done

flags="DYNAMIC_BASE NX_COMPAT"
if [ "$format" = pei-x86-64 ]; then
  flags="$flags HIGH_ENTROPY_VA"
fi
dll_flags="$(printf '%s\n' "$headers" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')"
for flag in $flags; do
  if ! printf '%s\n' "$dll_flags" | grep -q "^[[:space:]]*$flag\$"; then
    echo "$file: DllCharacteristics lacks $flag" >&2
    status=1
  fi
done

characteristics="$(printf '%s\n' "$headers" | sed -n '/^Characteristics/,/^$/p')"
if [ "$laa" = laa ] && ! printf '%s\n' "$characteristics" | grep -q 'large address aware'; then
  echo "$file: not large-address-aware" >&2
  status=1
fi
exit $status
