#!/bin/bash
# Counts the instructions of the simulator's measured runs with callgrind and
# prints, for each, the instructions, the bytes written and their ratio.
# Usage: bench/callgrind_runs.sh [PROGRAM]   (default: build/bench/scheduler)
# The setting of GLIBC_TUNABLES makes the C library copy large blocks with
# vector instructions, as it does on most machines, rather than with the one
# string instruction that valgrind would count once per byte.
set -euo pipefail
program=${1:-build/bench/scheduler}
export GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=1000000000
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# One run: its name, its standard input, then its options.
count() {
  local name=$1 input=$2
  shift 2
  local bytes instructions
  bytes=$(printf '%b' "$input" | "$program" "$@" | wc -c)
  instructions=$(printf '%b' "$input" |
    valgrind --tool=callgrind --callgrind-out-file="$out" "$program" "$@" 2>&1 >/dev/null |
    sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' | tr -d ,)
  printf '%-50s %13s %13s %6.3f\n' "$name" "$instructions" "$bytes" \
    "$(echo "$instructions / $bytes" | bc -l)"
}

printf '%-50s %13s %13s %6s\n' run instructions bytes 'a byte'
for policy in fcfs sjf srtf priority priority-preemptive; do
  count "--policy $policy --count 2000 --seed 1" "" --policy "$policy" --count 2000 --seed 1
done
for quantum in 1 4; do
  count "--policy rr --quantum $quantum --count 2000 --seed 1" "" \
    --policy rr --quantum "$quantum" --count 2000 --seed 1
done
count 'printf '"'"'2000\n2\n'"'"' |' '2000\n2\n'
count 'printf '"'"'2000\n1\n'"'"' |' '2000\n1\n'
