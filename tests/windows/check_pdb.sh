#!/bin/sh
# Checks that a PDB belongs to a (stripped) Windows binary and lets a
# debugger symbolise it: the binary's debug directory holds one CodeView
# (RSDS) record whose GUID and age are the PDB's own and whose PDB name is
# the PDB's file name, with no directory of the build machine; and each
# FUNCTION named, looked up in the PDB's public symbols, symbolises through
# the binary and the PDB to that function at a line of SOURCE, a file of
# this project (on x86 the C names carry their leading underscore).
#   check_pdb.sh BINARY PDB SOURCE FUNCTION...
# with llvm-readobj, llvm-pdbutil and llvm-symbolizer from UNITRATE_LLVM_READOBJ,
# UNITRATE_LLVM_PDBUTIL and UNITRATE_LLVM_SYMBOLIZER (default: the llvm-14 ones).
set -eu
# Absolute: the symboliser runs in the PDB's directory.
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
pdb="$2"
source="$3"
shift 3
readobj="${UNITRATE_LLVM_READOBJ:-llvm-readobj-14}"
pdbutil="${UNITRATE_LLVM_PDBUTIL:-llvm-pdbutil-14}"
symbolizer="${UNITRATE_LLVM_SYMBOLIZER:-llvm-symbolizer-14}"
name="$(basename "$binary")"
status=0
fail() {
  echo "$name: $*" >&2
  status=1
}

directory="$("$readobj" --coff-debug-directory "$binary")"
entries="$(printf '%s\n' "$directory" | grep -c 'Type: CodeView' || true)"
[ "$entries" = 1 ] || fail "$entries CodeView entries in the debug directory, not 1"
signature="$(printf '%s\n' "$directory" | sed -n 's/^ *PDBSignature: //p')"
[ "$signature" = 0x53445352 ] || fail "CodeView signature '$signature', not RSDS"
# The GUID as stored (16 bytes), written as GUIDs are: the first three
# fields are little-endian numbers.
binary_guid="$(printf '%s\n' "$directory" | sed -n 's/^ *PDBGUID: (\(.*\))/\1/p' |
  awk '{ printf "{%s%s%s%s-%s%s-%s%s-%s%s-%s%s%s%s%s%s}", $4, $3, $2, $1, $6, $5, $8, $7,
         $9, $10, $11, $12, $13, $14, $15, $16 }')"
binary_age="$(printf '%s\n' "$directory" | sed -n 's/^ *PDBAge: //p')"
binary_pdb_name="$(printf '%s\n' "$directory" | sed -n 's/^ *PDBFileName: //p')"

summary="$("$pdbutil" dump -summary "$pdb")"
pdb_guid="$(printf '%s\n' "$summary" | sed -n 's/^ *GUID: //p')"
pdb_age="$(printf '%s\n' "$summary" | sed -n 's/^ *Age: //p')"
[ -n "$pdb_guid" ] && [ "$binary_guid" = "$pdb_guid" ] ||
  fail "GUID $binary_guid in the binary, $pdb_guid in $(basename "$pdb")"
[ -n "$pdb_age" ] && [ "$binary_age" = "$pdb_age" ] ||
  fail "age $binary_age in the binary, $pdb_age in $(basename "$pdb")"
[ "$binary_pdb_name" = "$(basename "$pdb")" ] ||
  fail "the debug directory names the PDB '$binary_pdb_name', not $(basename "$pdb")"

# A public symbol's place (section:offset in the PDB) as an address
# relative to the image base.
sections="$("$readobj" --sections "$binary" | sed -n 's/^ *VirtualAddress: //p')"
publics="$("$pdbutil" dump -publics "$pdb")"
for function in "$@"; do
  place="$(printf '%s\n' "$publics" | grep -A1 -e "S_PUB32 .* \`$function\`\$" -e "S_PUB32 .* \`_$function\`\$" |
    sed -n 's/.*flags = function, addr = \([0-9]*\):\([0-9]*\)$/\1 \2/p' | head -n 1)"
  if [ -z "$place" ]; then
    fail "no public function $function in the PDB"
    continue
  fi
  section="$(echo "${place% *}" | sed 's/^0*//')"
  offset="$(echo "${place#* }" | sed 's/^0*\(.\)/\1/')"
  section_address="$(printf '%s\n' "$sections" | sed -n "${section}p")"
  address="$(printf '0x%x' $((section_address + offset)))"
  # The symboliser finds the PDB by the name in the debug directory.
  found="$(cd "$(dirname "$pdb")" && "$symbolizer" --obj="$binary" --relative-address "$address")"
  function_found="$(printf '%s\n' "$found" | sed -n 1p)"
  line_found="$(printf '%s\n' "$found" | sed -n 2p)"
  [ "$function_found" = "$function" ] || [ "$function_found" = "_$function" ] || fail "$address symbolises to '$function_found', not $function"
  case "$line_found" in
    */"$source":[1-9]*) ;;
    *) fail "$function at $address has the line '$line_found', not one of $source" ;;
  esac
done
[ "$status" = 0 ] && echo "$name: $(basename "$pdb") matches (GUID $pdb_guid, age $pdb_age)" >&2
exit $status
