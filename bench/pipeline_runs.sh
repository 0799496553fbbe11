#!/bin/bash
# Times the simulator piped into the report against the same trace copied by
# `cat` into a pipe, both on one CPU, as pairs run one after the other:
#   A: scheduler ... | scheduler-report --format csv > /dev/null
#   B: cat trace | cat > /dev/null
# and prints, for each run, the median of each and the median of A / B over
# the pairs. The goal is at most 1.5.
# Usage: bench/pipeline_runs.sh [PAIRS] [CPU]   (default: 15 pairs on CPU 0)
set -euo pipefail
pairs=${1:-15}
cpu=${2:-0}
dir=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nanoseconds the shell command $1 takes on the chosen CPU.
timed() {
  local start end
  start=$(date +%s%N)
  taskset -c "$cpu" bash -c "$1"
  end=$(date +%s%N)
  echo $((end - start))
}

# One run: its name, its standard input (printf's format), then its options.
pair() {
  local name=$1 input=$2
  shift 2
  printf '%b' "$input" > "$work/answers"
  "$dir/scheduler" "$@" < "$work/answers" > "$work/trace"
  local command="$dir/scheduler $* < $work/answers | $dir/scheduler-report --format csv > /dev/null"
  local floor="cat $work/trace | cat > /dev/null"
  local a b
  : > "$work/times"
  for ((i = 0; i < pairs; ++i)); do
    a=$(timed "$command")
    b=$(timed "$floor")
    echo "$a $b" >> "$work/times"
  done
  python3 - "$name" "$work/times" <<'PY'
import statistics, sys
name, path = sys.argv[1], sys.argv[2]
rows = [tuple(map(int, line.split())) for line in open(path)]
a = statistics.median(r[0] for r in rows) / 1e6
b = statistics.median(r[1] for r in rows) / 1e6
ratio = statistics.median(r[0] / r[1] for r in rows)
print(f"{name:<40} {a:10.1f} {b:10.1f} {ratio:8.2f}")
PY
}

printf '%-40s %10s %10s %8s\n' run 'pipeline ms' 'cat|cat ms' 'ratio'
pair "printf '2000\n2\n' |" '2000\n2\n'
pair "--policy rr --quantum 1 --count 2000 --seed 1" '' --policy rr --quantum 1 --count 2000 --seed 1
