#!/bin/bash
# Checks the manual page and the bash completion of the unitrate tool
# against what the tool itself lists in `unitrate --help` and
# `unitrate COMMAND --help`:
#   - the man page names every command in SYNOPSIS, has a `.SS COMMAND`
#     block for it, and describes each option of a command in a `.TP` item
#     of that block (the global options under OPTIONS);
#   - the completion knows exactly the tool's commands and, for each
#     command, exactly its options, marks those that take a value, and
#     offers the fixed set of values that --help shows as {a,b};
#   - each Markdown summary (the README, the tool's document) has a table
#     row for every command, beginning "| `unitrate COMMAND", and none for
#     a command the tool does not have.
#   check_tool_docs.sh TOOL MAN_PAGE COMPLETION_SCRIPT [SUMMARY.md...]
set -u
tool="$1"
man_page="$2"
source "$3" || exit 2
shift 3
summaries=("$@")
status=0
fail() {
  echo "$*" >&2
  status=1
}

# The names listed in a --help text's "Subcommands:" section.
commands_of() { sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'; }

# One line per option of a --help text's "Options:" section: its names
# (comma-separated, as --help gives them), a tab, and its value type when
# it takes one (TEXT:{csv,json}, INT, ...). A type follows the names after
# one space; a description after two or more.
options_of() {
  sed -n '/^Options:/,/^$/p' | sed -n 's/^  \(-[^ ]*\)\( \([A-Z][^ ]*\)\)\{0,1\}.*/\1\t\3/p'
}

# The man page text from the line `.SS NAME` (or `.SH NAME`) to the next
# section or subsection.
man_block() { # MACRO NAME
  awk -v head="$1 $2" '$0 == head { on = 1; next } on && /^\.S[HS] / { exit } on' "$man_page"
}

# The tags of a block's `.TP` items: the line after each `.TP`.
item_tags() { awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }'; }

# Whether a man page text names an option: the option with each '-'
# written as '\-', not part of a longer option.
names_option() { # BLOCK OPTION
  local escaped="${2//-/\\\\-}"
  grep -Eq "(^|[^-a-z])${escaped}([^-a-z]|\$)" <<<"$1"
}

sorted() { tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' '; }

check_command() { # COMMAND ('' for the global options) HELP_TEXT
  local command="$1" help="$2" block names type option values expected
  if [[ -z $command ]]; then
    block="$(man_block .SH OPTIONS)"
  else
    block="$(man_block .SS "$command")"
    [[ -n $block ]] || fail "$man_page: no '.SS $command' block"
  fi
  local tags
  tags="$(item_tags <<<"$block")"
  local completed=" $(_unitrate_options_of "$command") " listed=''
  while IFS=$'\t' read -r names type; do
    for option in ${names//,/ }; do
      listed="$listed $option${type:+=}"
      # Every command takes --help; the page tells so once, under OPTIONS.
      if [[ -n $command && ($option == -h || $option == --help) ]]; then continue; fi
      names_option "$tags" "$option" ||
        fail "$man_page: '${command:-unitrate}' has no .TP item for $option"
      if [[ $type == *:\{*\}* ]]; then
        expected="$(values="${type#*:\{}" && echo "${values%%\}*}" | tr ',' ' ' | sorted)"
        values="$(_unitrate_values_of "$command" "$option" | sorted)"
        [[ $values == "$expected" ]] ||
          fail "completion: ${command:-unitrate} $option offers '$values', --help says '$expected'"
      fi
    done
  done < <(options_of <<<"$help")
  [[ "$(sorted <<<"$listed")" == "$(sorted <<<"$completed")" ]] ||
    fail "completion: ${command:-unitrate} has options '$(sorted <<<"$completed")'," \
      "--help lists '$(sorted <<<"$listed")' ('=' marks a value)"
}

main_help="$("$tool" --help)" || { echo "$tool --help failed" >&2; exit 2; }
commands="$(commands_of <<<"$main_help" | tr '\n' ' ')"
[[ -n $commands ]] || { echo "no commands found in '$tool --help'" >&2; exit 2; }
[[ "$(sorted <<<"$commands")" == "$(_unitrate_commands | sorted)" ]] ||
  fail "completion: commands '$(_unitrate_commands)', --help lists '$commands'"
check_command '' "$main_help"
for command in $commands; do
  help="$("$tool" "$command" --help)" || { fail "$tool $command --help failed"; continue; }
  check_command "$command" "$help"
  grep -q "^\.B $command\$" <<<"$(man_block .SH SYNOPSIS)" ||
    fail "$man_page: SYNOPSIS lacks $command"
done
for summary in "${summaries[@]}"; do
  rows="$(sed -n 's/^| `unitrate \([a-z][a-z-]*\).*/\1/p' "$summary" | sort -u | tr '\n' ' ')"
  [[ $rows == "$(sorted <<<"$commands")" ]] ||
    fail "$summary: the command table has rows for '$rows', --help lists '$(sorted <<<"$commands")'"
done
[[ $status -eq 0 ]] && echo "man page, completion and ${summaries[*]:-no summary} cover: $commands"
exit $status
