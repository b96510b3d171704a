# bash completion for unitrate(1).
#
# Installed as share/bash-completion/completions/unitrate; to try it from a
# checkout, `source completion/unitrate.bash`. It needs nothing but bash 4.
#
# What it knows about the tool is in the four tables below, one case line
# for each command or option:
#   _unitrate_commands      the commands
#   _unitrate_options_of    each command's options ('' for those before the
#                           command); a name that ends in '=' takes a value
#   _unitrate_values_of     what to offer for an option's value: words, or
#                           @file, @dir, @command; no line for free text
#   _unitrate_arguments_of  what a command's other arguments are (the same
#                           forms; no line for free text)
# A new command: its name in _unitrate_commands, and one line in
# _unitrate_options_of and (unless its arguments are free text) in
# _unitrate_arguments_of. A new option: its name on its command's line in
# _unitrate_options_of and, when its values are files or a fixed set, one
# line in _unitrate_values_of. The test tool_docs_cover_help checks these
# tables against `unitrate --help`.

_unitrate_commands() {
  echo 'build dump check get query stats diff help'
}

_unitrate_options_of() {
  case $1 in
    '') echo '-h --help -V --version' ;;
    build) echo '-h --help -q --quiet -o= --output= --tag= --units= --from= --format= --delimiter= --max-errors=' ;;
    dump) echo '-h --help -q --quiet --format= --category= --code= --subcategory= --selector1= --selector2= --selector3= --selector4= --status= --grep= --where= --no-comment -o= --output=' ;;
    check) echo '-h --help -q --quiet --tag= --metric= --severity= --format=' ;;
    get) echo '-h --help -q --quiet --dir= --tag= --metric= --mode= --format= --explain' ;;
    stats) echo '-h --help -q --quiet --format= -o= --output=' ;;
    diff) echo '-h --help -q --quiet --format= --records --summary --by-subcategory --top= -o= --output=' ;;
    query) echo '-h --help -q --quiet --tag= --metric= --mode= --from= --delimiter= --format= --key= --explain -o= --output=' ;;
    help) echo '-h --help' ;;
  esac
}

_unitrate_values_of() { # COMMAND OPTION
  case "$1 $2" in
    'build --from' | 'build --format' | 'dump --format' | 'query --from' | 'query --format') echo 'csv json' ;;
    'check --severity') echo 'error warning note' ;;
    'build --units') echo 'MET' ;;
    'build -o' | 'build --output' | 'dump -o' | 'dump --output' | 'query -o' | 'query --output' | 'diff -o' | 'diff --output' | 'stats -o' | 'stats --output') echo '@file' ;;
    'check --metric' | 'get --metric' | 'query --metric') echo '0 1' ;;
    'get --mode' | 'query --mode') echo '0 1 2' ;;
    'check --format' | 'get --format') echo 'text json' ;;
    'stats --format') echo 'text json html' ;;
    'diff --format') echo 'text csv json html' ;;
    'dump --status') echo '-1 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15' ;;
    'get --dir') echo '@dir' ;;
  esac
}

_unitrate_arguments_of() {
  case $1 in
    build | dump | check | query | stats | diff) echo '@file' ;;
    help) echo '@command' ;;
  esac
}

# Sets COMPREPLY to those of CANDIDATES (words, @file, @dir or @command)
# that begin with WORD.
_unitrate_offer() { # CANDIDATES WORD
  case $1 in
    @file)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$2")
      ;;
    @dir)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$2")
      ;;
    @command) mapfile -t COMPREPLY < <(compgen -W "$(_unitrate_commands)" -- "$2") ;;
    *) mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2") ;;
  esac
}

# True when OPTION of COMMAND takes a value.
_unitrate_takes_value() { # COMMAND OPTION
  case " $(_unitrate_options_of "$1") " in
    *" $2= "*) return 0 ;;
  esac
  return 1
}

_unitrate() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command='' i word
  COMPREPLY=()

  # The command is the first word that is neither an option nor the value
  # of one.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -*) _unitrate_takes_value '' "$word" && ((i++)) ;;
      =) ((i++)) ;;
      *)
        command=$word
        break
        ;;
    esac
  done

  # The value of an option: "--opt VALUE", and "--opt=VALUE", which bash
  # splits into "--opt", "=" and "VALUE" while '=' is in COMP_WORDBREAKS.
  local option=''
  if [[ $cur == = ]]; then
    option=$prev
    cur=''
  elif [[ $prev == = && COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $prev == -* && $cur != -* ]]; then
    option=$prev
  elif [[ $cur == --*=* ]]; then # '=' is not a word break here
    option=${cur%%=*}
    cur=${cur#*=}
  fi
  if [[ -n $option ]] && _unitrate_takes_value "$command" "$option"; then
    local values
    values=$(_unitrate_values_of "$command" "$option")
    [[ -n $values ]] && _unitrate_offer "$values" "$cur"
    if [[ ${COMP_WORDS[COMP_CWORD]} == --*=* ]]; then
      COMPREPLY=("${COMPREPLY[@]/#/$option=}")
    fi
    return 0
  fi

  if [[ $cur == -* ]]; then
    local options
    options=$(_unitrate_options_of "$command")
    _unitrate_offer "${options//=/}" "$cur"
  elif [[ -z $command ]]; then
    _unitrate_offer "$(_unitrate_commands)" "$cur"
  else
    local arguments
    arguments=$(_unitrate_arguments_of "$command")
    [[ -n $arguments ]] && _unitrate_offer "$arguments" "$cur"
  fi
  return 0
}

complete -F _unitrate unitrate
