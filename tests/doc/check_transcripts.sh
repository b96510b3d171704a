#!/bin/bash
# Runs the shell transcripts of the documents and checks that the tool
# still prints what they show. A transcript is a ```sh block of a Markdown
# document, or an .EX block of a manual page's EXAMPLES section, whose
# first line begins with "$ ": each "$ COMMAND" line (continued on the next
# line while it ends with '|' or '\') is run with bash, and what it writes
# to standard output and standard error together must be the lines that
# follow it, up to the next "$ ". In those lines "..." stands for text left
# out, and a line of "..." alone for lines left out. The commands of one
# document run in turn in one scratch directory holding a copy of
# examples/ (and, for a manual page, the example files themselves, which
# its examples name as a reader has them), with the tool's directory first
# on PATH.
#   check_transcripts.sh TOOL SOURCE_DIR DOCUMENT...
set -u
tool="$1"
source_dir="$2"
shift 2
[[ -x $tool ]] || { echo "$tool: not an executable" >&2; exit 2; }
tool_dir="$(cd "$(dirname "$tool")" && pwd)"
scratch="$(mktemp -d)" || exit 2
trap 'rm -rf "$scratch"' EXIT
status=0

# Whether GOT is the EXPECTED text, where "..." in EXPECTED stands for any
# text (lines included): every other character is escaped for the match.
matches() { # GOT EXPECTED
  [[ $2 == *...* ]] || { [[ $1 == "$2" ]]; return; }
  local pattern
  pattern="$(printf '%s\n' "$2" | sed -e 's/\.\.\./\x01/g' -e 's/[^[:alnum:]\x01 ]/\\&/g' -e 's/\x01/*/g')"
  # shellcheck disable=SC2053 # the pattern is meant to match as one
  [[ $1 == $pattern ]]
}

# The EXAMPLES section of a manual page as a Markdown document: its .EX
# blocks as ```sh blocks, with the escapes that they use read as the page
# shows them. An escape not known here is an error, not a guess.
man_examples() { # PAGE
  local -
  set -o pipefail
  sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$1" |
    awk '/^\.EX/ { print "```sh"; inside = 1; next }
         /^\.EE/ { print "```"; inside = 0; next }
         inside' |
    sed -e 's/\\e/\x01/g' -e 's/\\-/-/g' -e 's/\\(aq/'\''/g' -e 's/\\(dq/"/g' -e 's/\\&//g' |
    awk -v page="$1" '/\\/ { printf "%s: an escape that the transcript test does not read: %s\n", page, $0 > "/dev/stderr"; failed = 1 }
         { print } END { exit failed }' |
    sed -e 's/\x01/\\/g'
}

# Runs one command in the document's scratch directory and compares.
check_command() { # DOCUMENT LINE COMMAND EXPECTED
  local got
  got="$(cd "$scratch/$(basename "$1")" && PATH="$tool_dir:$PATH" bash -c "$3" 2>&1 </dev/null)"
  if ! matches "$got" "$4"; then
    printf '%s:%s: $ %s\n--- the document shows:\n%s\n--- the tool printed:\n%s\n' \
      "$1" "$2" "$3" "$4" "$got" >&2
    status=1
  fi
}

for document in "$@"; do
  mkdir -p "$scratch/$(basename "$document")" &&
    cp -R "$source_dir/examples" "$scratch/$(basename "$document")/" || exit 2
  source="$document"
  if [[ $document == *.[1-9] ]]; then
    cp "$source_dir"/examples/*.csv "$scratch/$(basename "$document")/" || exit 2
    source="$scratch/$(basename "$document").md"
    man_examples "$document" >"$source" || status=1
  fi
  commands=0 in_block=0 transcript=0 command='' expected='' line_number=0 at=0
  while IFS= read -r line || [[ -n $line ]]; do
    line_number=$((line_number + 1))
    if [[ $in_block -eq 0 ]]; then
      [[ $line == '```sh' ]] && in_block=1 transcript=0
      continue
    fi
    if [[ $line == '```' ]]; then
      [[ -n $command ]] && check_command "$document" "$at" "$command" "$expected"
      in_block=0 command='' expected=''
      continue
    fi
    if [[ $line == '$ '* ]]; then
      [[ -n $command ]] && check_command "$document" "$at" "$command" "$expected"
      transcript=1 command="${line#\$ }" expected='' at=$line_number
      commands=$((commands + 1))
      while [[ $command == *'|' || $command == *'\' ]] && IFS= read -r line; do
        line_number=$((line_number + 1))
        command="$command"$'\n'"$line"
      done
    elif [[ $transcript -eq 1 ]]; then
      expected="${expected:+$expected$'\n'}$line"
    else
      in_block=0 # a block of commands to read, not a transcript
    fi
  done <"$source"
  [[ $commands -gt 0 ]] || { echo "$document: no transcript found" >&2; status=1; }
  [[ $status -eq 0 ]] && echo "$document: $commands commands print what it shows"
done
exit $status
