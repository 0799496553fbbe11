#!/bin/bash
# Counts the instructions of the report reading each of the simulator's
# measured traces with callgrind, and prints, for each, the instructions, the
# trace's bytes and their ratio. Options after the first argument go to the
# report (--explain, --format json, ...).
# Usage: bench/callgrind_report.sh [DIR [OPTION...]]   (default DIR: build/bench)
# The setting of GLIBC_TUNABLES makes the C library copy large blocks with
# vector instructions, as it does on most machines, rather than with the one
# string instruction that valgrind would count once per byte.
set -euo pipefail
dir=${1:-build/bench}
shift || true
export GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=1000000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One trace: its name, the simulator's standard input, then its options.
count() {
  local name=$1 input=$2
  shift 2
  printf '%b' "$input" | "$dir/scheduler" "$@" > "$work/trace"
  local bytes instructions
  bytes=$(wc -c < "$work/trace")
  instructions=$(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    "$dir/scheduler-report" "${options[@]}" "$work/trace" 2>&1 >/dev/null |
    sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' | tr -d ,)
  printf '%-50s %13s %13s %6.2f\n' "$name" "$instructions" "$bytes" \
    "$(echo "$instructions / $bytes" | bc -l)"
}

options=("$@")
printf '%-50s %13s %13s %6s\n' trace instructions bytes 'a byte'
for policy in fcfs sjf srtf priority priority-preemptive; do
  count "--policy $policy --count 2000 --seed 1" "" --policy "$policy" --count 2000 --seed 1
done
for quantum in 1 4; do
  count "--policy rr --quantum $quantum --count 2000 --seed 1" "" \
    --policy rr --quantum "$quantum" --count 2000 --seed 1
done
count 'printf '"'"'2000\n2\n'"'"' |' '2000\n2\n'
count 'printf '"'"'2000\n1\n'"'"' |' '2000\n1\n'
