#!/bin/bash
# Checks a document's table of folders against the source tree: every path
# in the first cell of a row ("| `src/store/` |": a quoted text with a '/'
# and no blank) exists, and every folder that the document must describe
# has a row of its own.
#   check_source_layout.sh SOURCE_DIR DOCUMENT FOLDER...
# A FOLDER such as `src` asks for a row for each folder below it, at any
# depth; `tests/*` for each folder right below it; `.` for each top-level
# folder but hidden ones, which a row for one of its subfolders also
# covers. Folders are
# those that hold files git tracks (all of them, without git).
set -u
source_dir="$1"
document="$2"
shift 2
status=0

# Every folder that holds a tracked file, and the folders above it.
folders() {
  local files
  if files="$(git -C "$source_dir" ls-files 2>/dev/null)" && [[ -n $files ]]; then
    sed -n 's|/[^/]*$||p' <<<"$files"
  else
    (cd "$source_dir" && find . -type d ! -path './out*' ! -path '*/.*' | sed 's|^\./||')
  fi | awk -F/ '{ path = $1; print path; for (i = 2; i <= NF; i++) { path = path "/" $i; print path } }' |
    sort -u
}

# The paths of the rows' first cells, without their trailing '/'.
documented="$(sed -n 's/^| \([^|]*\)|.*/\1/p' "$document" | grep -o '`[^` ]*/[^` ]*`' |
  tr -d '`' | sed 's|/$||' | sort -u)"
[[ -n $documented ]] || { echo "$document: no table of folders" >&2; exit 2; }
for path in $documented; do
  [[ -e $source_dir/$path ]] || { echo "$document: $path does not exist" >&2; status=1; }
done

all="$(folders)"
for folder in "$@"; do
  case "$folder" in
    .) wanted="$(grep -v '/\|^\.' <<<"$all")" ;;
    */\*) wanted="$(grep -x "${folder%/\*}/[^/]*" <<<"$all")" ;;
    *) wanted="$(grep "^$folder/" <<<"$all")" ;;
  esac
  for path in $wanted; do
    if [[ $folder == . ]]; then
      grep -q "^$path\(/\|\$\)" <<<"$documented" && continue
    else
      grep -qx "$path" <<<"$documented" && continue
    fi
    echo "$document: no row for $path/" >&2
    status=1
  done
done
[[ $status -eq 0 ]] && echo "$document: its table covers $*"
exit $status
