#!/bin/bash
# Runs the shell transcripts of the Markdown documents and checks that the
# tool still prints what they show. A transcript is a ```sh block whose
# first line begins with "$ ": each "$ COMMAND" line (continued on the next
# line while it ends with '|' or '\') is run with bash, and what it writes
# to standard output and standard error together must be the lines that
# follow it, up to the next "$ ". The commands of one document run in turn
# in one scratch directory holding a copy of examples/, with the tool's
# directory first on PATH.
#   check_transcripts.sh TOOL SOURCE_DIR MARKDOWN_FILE...
set -u
tool="$1"
source_dir="$2"
shift 2
[[ -x $tool ]] || { echo "$tool: not an executable" >&2; exit 2; }
tool_dir="$(cd "$(dirname "$tool")" && pwd)"
scratch="$(mktemp -d)" || exit 2
trap 'rm -rf "$scratch"' EXIT
status=0

# Runs one command in the document's scratch directory and compares.
check_command() { # DOCUMENT LINE COMMAND EXPECTED
  local got
  got="$(cd "$scratch/$(basename "$1")" && PATH="$tool_dir:$PATH" bash -c "$3" 2>&1)"
  if [[ $got != "$4" ]]; then
    printf '%s:%s: $ %s\n--- the document shows:\n%s\n--- the tool printed:\n%s\n' \
      "$1" "$2" "$3" "$4" "$got" >&2
    status=1
  fi
}

for document in "$@"; do
  mkdir -p "$scratch/$(basename "$document")" &&
    cp -R "$source_dir/examples" "$scratch/$(basename "$document")/" || exit 2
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
  done <"$document"
  [[ $commands -gt 0 ]] || { echo "$document: no transcript found" >&2; status=1; }
  [[ $status -eq 0 ]] && echo "$document: $commands commands print what it shows"
done
exit $status
