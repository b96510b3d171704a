#!/bin/bash
# Loads the bash completion of unitrate into a plain bash (no
# bash-completion package, no startup files) and completes a table of
# command lines, checking every candidate offered.
#   check_bash_completion.sh COMPLETION_SCRIPT
set -u
script="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/unitrate-completion-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
touch UCE.DAT rates.csv rates.jsonl
mkdir subdir

# bash-completion sources a completion file from inside a function, so
# the script must work when loaded that way.
load() { source "$script"; }
load
complete -p unitrate | grep -qx 'complete -F _unitrate unitrate' ||
  { echo "unitrate: no completion registered" >&2; exit 1; }

# Completes LINE with the cursor at its end, splitting words as bash does
# with its default COMP_WORDBREAKS (so '=' is a word of its own), and
# prints the candidates sorted, one per line.
complete_line() {
  local line="$1"
  local spaced="${line//=/ = }"
  read -ra COMP_WORDS <<<"$spaced"
  # A line that ends in a space (not in '=') completes an empty word.
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$line"
  COMP_POINT=${#line}
  COMPREPLY=()
  _unitrate unitrate "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | sed '/^$/d'
}

# Line to complete | candidates expected, in sorted order, space-separated
# ("" for none).
cases=(
  'unitrate b|build'
  'unitrate |build check diff dump get help query stats'
  'unitrate --|--help --version'
  'unitrate -|--help --version -V -h'
  'unitrate help |build check diff dump get help query stats'
  'unitrate help d|diff dump'
  'unitrate dump --f|--format'
  'unitrate dump --format |csv json'
  'unitrate dump --format j|json'
  'unitrate dump --format=|csv json'
  'unitrate dump --format=c|csv'
  'unitrate build rates.csv --format |csv json'
  'unitrate build --|--delimiter --format --from --help --max-errors --output --quiet --tag --units'
  'unitrate build --from |csv json'
  'unitrate build --u|--units'
  'unitrate build --units |MET'
  'unitrate build --tag |'
  'unitrate build rates.csv -o U|UCE.DAT'
  'unitrate build rates.csv --output r|rates.csv rates.jsonl'
  'unitrate build r|rates.csv rates.jsonl'
  'unitrate check --metric |0 1'
  'unitrate check --|--format --help --metric --quiet --severity --tag'
  'unitrate check --format |json text'
  'unitrate check --severity |error note warning'
  'unitrate check U|UCE.DAT'
  'unitrate dump |UCE.DAT rates.csv rates.jsonl subdir'
  'unitrate get --mode |0 1 2'
  'unitrate get --metric |0 1'
  'unitrate get --dir |subdir'
  'unitrate get --dir s|subdir'
  'unitrate get --tag SMP 12 |'
  'unitrate get --tag SMP --m|--metric --mode'
  'unitrate --help d|diff dump'
  'unitrate --help du|dump'
  'unitrate q|query'
  'unitrate stats --format |html json text'
  'unitrate diff --format |csv html json text'
  'unitrate diff U|UCE.DAT'
  'unitrate dump --sel|--selector1 --selector2 --selector3 --selector4'
  'unitrate dump --g|--grep'
  'unitrate query U|UCE.DAT'
  'unitrate query UCE.DAT r|rates.csv rates.jsonl'
  'unitrate query --from |csv json'
  'unitrate query --e|--explain'
  'unitrate get --e|--explain'
)

status=0
for case in "${cases[@]}"; do
  line="${case%%|*}"
  expected="${case#*|}"
  got="$(complete_line "$line" | tr '\n' ' ')"
  got="${got% }"
  if [[ $got != "$expected" ]]; then
    echo "completing '$line': expected '$expected', got '$got'" >&2
    status=1
  fi
done

# With '=' not a word break (as some users set COMP_WORDBREAKS), the value
# arrives inside the word and the candidates keep the option in front.
COMP_WORDS=(unitrate dump --format=j)
COMP_CWORD=2
_unitrate 2>/dev/null
if [[ ${COMPREPLY[*]} != --format=json ]]; then
  echo "completing '--format=j' as one word: got '${COMPREPLY[*]}'" >&2
  status=1
fi

[[ $status -eq 0 ]] && echo "bash completion: ${#cases[@]} lines completed as expected"
exit $status
