#!/bin/bash
# Checks that every relative link of the Markdown documents resolves: the
# file or directory it names exists, and a #fragment names a heading of
# its target (as GitHub makes anchors: lower case, punctuation dropped,
# spaces as '-'). Links to other sites are not followed; fenced code is
# skipped.
#   check_doc_links.sh MARKDOWN_FILE...
set -u
status=0

# The link targets of a Markdown file outside fenced code, one a line.
link_targets() {
  awk '/^ *```/ { fenced = !fenced; next } !fenced' "$1" |
    grep -o '\](\([^)]*\))' | sed 's/^](\(.*\))$/\1/'
}

# The anchors of a Markdown file's headings, one a line.
anchors_of() {
  awk '/^ *```/ { fenced = !fenced; next } !fenced && /^#+ /' "$1" |
    sed 's/^#* *//' | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

for file in "$@"; do
  [[ -f $file ]] || { echo "$file: no such document" >&2; status=1; continue; }
  dir="$(dirname "$file")"
  count=0 broken=0
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    count=$((count + 1))
    path="${target%%#*}"
    fragment=''
    [[ $target == *#* ]] && fragment="${target#*#}"
    if [[ -z $path ]]; then resolved="$file"; else resolved="$dir/$path"; fi
    if [[ ! -e $resolved ]]; then
      echo "$file: link to $target: $resolved does not exist" >&2
      broken=1
    elif [[ -n $fragment ]] && ! anchors_of "$resolved" | grep -qxF "$fragment"; then
      echo "$file: link to $target: $resolved has no heading for #$fragment" >&2
      broken=1
    fi
  done < <(link_targets "$file")
  if [[ $broken -eq 0 ]]; then echo "$file: $count links resolve"; else status=1; fi
done
exit $status
