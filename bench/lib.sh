# shellcheck shell=sh
# What the benchmark scripts share. Each script sources it from the top of
# the checkout, where it starts (`cd "$(dirname "$0")/.."`).

# Builds the "default" preset with the benchmarks, quietly.
build_benchmarks() {
  cmake --preset default -DUNITRATE_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build --preset default >/dev/null
}

# Generates DIR/UCE.DAT, RECORDS records of PATTERN with seed 1, unless
# it is there from an earlier run.
generate() { # DIR RECORDS PATTERN
  if [ ! -f "$1/UCE.DAT" ]; then
    mkdir -p "$1"
    out/default/bench/unitrate_bench_generate "$2" 1 "$3" "$1/UCE.DAT"
  fi
}

# What the tool's benchmark scripts start with: sets runs (the script's
# first argument, else DEFAULT_RUNS), data (UNITRATE_BENCH_DATA), cpu
# (UNITRATE_BENCH_CPU, the one core the commands are pinned to), tool (the
# unitrate program) and work (the script's own folder, WORK under data,
# made), then builds the benchmarks.
# shellcheck disable=SC2034 # the variables are for the sourcing script
tool_bench_setup() { # DEFAULT_RUNS WORK [ARGS...]
  default_runs="$1"
  data="${UNITRATE_BENCH_DATA:-out/bench-data}"
  work="$data/$2"
  shift 2
  runs="${1:-$default_runs}"
  cpu="${UNITRATE_BENCH_CPU:-0}"
  tool=out/default/tools/unitrate/unitrate
  build_benchmarks
  mkdir -p "$work"
}

# Sets file to the 1,000,000-record file of the mixed pattern, made if
# it is not there (the one bench/run.sh makes).
# shellcheck disable=SC2034
million_record_file() {
  generate "$data/n1000000" 1000000 mixed
  file="$data/n1000000/UCE.DAT"
}

# Sets old to the 1,000,000-record file (million_record_file) and new to
# WORK/NEW.DAT, a changed copy that the Python program on standard input
# makes from it (it reads sys.argv[1] and writes sys.argv[2]), unless it is
# there from an earlier run.
# shellcheck disable=SC2034
million_record_pair() {
  million_record_file
  old="$file"
  new="$work/NEW.DAT"
  if [ -f "$new" ]; then
    cat >/dev/null
  else
    python3 - "$old" "$new"
  fi
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs a program under callgrind, its output file first.
cg() { # OUT ARGS...
  out="$1"
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
}

# Inclusive instructions of one function in a callgrind output file.
# FUNCTION is the name as the list shows it after "file:" (a prefix of it
# will do). The list has a line per source file that holds code of the
# function, inlined code apart from its own: the largest of those lines is
# the whole function with its callees.
inclusive() { # FILE FUNCTION
  callgrind_annotate --inclusive=yes --auto=no "$1" 2>/dev/null |
    awk -v f=":$2" '
      index($0, f) { n = $1; gsub(",", "", n); if (n + 0 > max) max = n + 0 }
      END { printf "%d\n", max }'
}

# The processor's model name.
cpu_model() { awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo; }
