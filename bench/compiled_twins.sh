#!/usr/bin/env bash
# The ring and the register run three ways in one sitting: the kernel's C++ bodies
# (kernel_cycle_bench: BM_RingEvents/N/1, BM_RegisterActivations/N/1, the register with its
# trigger), VHDL processes interpreted (the interpreted rows compile nothing)
# and the same processes compiled (interp_bench's counted twins, which stay VHDL processes; the
# plain twins run as the kernel's copy processes and are printed beside them). Rates are medians of RUNS repetitions; the last column is the rate as a
# share of the C++ body's.
#
#   bench/compiled_twins.sh [BUILD]
#
# SIZES (default "1000 10000") and RUNS (default 5) come from the environment; CORE pins every
# run to that core (taskset). CALLGRIND=1 runs each case of the smallest size once more under
# callgrind and prints the instructions per item (event or activation) of the measured slices.
set -euo pipefail

build=${1:-$(dirname "$0")/../build}
sizes=${SIZES:-1000 10000}
runs=${RUNS:-5}
kernel_bench=$build/bench/vexa_bench_kernel_cycle
interp_bench=$build/bench/vexa_bench_interp
pin=()
[[ -n ${CORE:-} ]] && pin=(taskset -c "$CORE")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# rate BENCH NAME: the median items per second of NAME (an exact benchmark name).
rate() {
  "${pin[@]}" "$1" --benchmark_filter="^$2\$" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null > "$work/out.json"
  python3 - "$work/out.json" "$2" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = [b for b in runs if b.get("aggregate_name") == "median"]
single = [b for b in runs if b.get("run_type") == "iteration"]
pick = median or single
print(f"{pick[0]['items_per_second']:.0f}" if pick else "0")
EOF
}

# readable BENCH: a copy of BENCH that valgrind can read (it reads no compressed debug sections),
# beside a copy of the code generator that the compiled rows load from the program's folder.
readable() {
  local copy=$work/prof/$(basename "$1")
  if [[ ! -f $copy ]]; then
    mkdir -p "$work/prof"
    objcopy --decompress-debug-sections "$1" "$copy"
    [[ -f $build/bin/libvexa_jit_llvm.so && ! -f $work/prof/libvexa_jit_llvm.so ]] &&
      objcopy --decompress-debug-sections "$build/bin/libvexa_jit_llvm.so" "$work/prof/libvexa_jit_llvm.so"
  fi
  echo "$copy"
}

# instructions BENCH NAME: the instructions per item of NAME's measured slices under callgrind.
instructions() {
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/cg.out" \
    "$(readable "$1")" --benchmark_filter="^$2\$" --benchmark_min_time=0.01 2> "$work/cg.err" > /dev/null
  local items total
  items=$(sed -n 's/^collected [a-z]*: //p' "$work/cg.err" | tail -1)
  total=$(callgrind_annotate "$work/cg.out" | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
  echo $((total / items))
}

row() {
  local label=$1 cpp=$2 bench=$3 name=$4 r
  r=$(rate "$bench" "$name")
  awk -v l="$label" -v n="$name" -v r="$r" -v c="$cpp" \
    'BEGIN { printf "%-22s %-46s %8.2f M/s %6.1f %%\n", l, n, r / 1e6, (c > 0 ? 100 * r / c : 0) }'
}

for n in $sizes; do
  ring_cpp=$(rate "$kernel_bench" "BM_RingEvents/$n/1")
  echo "ring of $n stages, every stage changing (events per second)"
  awk -v r="$ring_cpp" -v n="BM_RingEvents/$n/1" 'BEGIN { printf "%-22s %-46s %8.2f M/s %6.1f %%\n", "C++ bodies", n, r / 1e6, 100 }'
  row "interpreted" "$ring_cpp" "$interp_bench" "BM_InterpretedCountedRingEvents/$n/1"
  row "compiled" "$ring_cpp" "$interp_bench" "BM_CompiledCountedRingEvents/$n/1"
  row "kernel copies (plain)" "$ring_cpp" "$interp_bench" "BM_CompiledRingEvents/$n/1"
  reg_cpp=$(rate "$kernel_bench" "BM_RegisterActivations/$n/1")
  echo "register of $n flip-flops (activations per second)"
  awk -v r="$reg_cpp" -v n="BM_RegisterActivations/$n/1" 'BEGIN { printf "%-22s %-46s %8.2f M/s %6.1f %%\n", "C++ bodies", n, r / 1e6, 100 }'
  row "interpreted" "$reg_cpp" "$interp_bench" "BM_InterpretedCountedRegisterActivations/$n"
  row "compiled" "$reg_cpp" "$interp_bench" "BM_CompiledCountedRegisterActivations/$n"
  row "kernel copies (plain)" "$reg_cpp" "$interp_bench" "BM_CompiledRegisterActivations/$n"
done

if [[ ${CALLGRIND:-0} == 1 ]]; then
  n=$(printf '%s\n' $sizes | sort -n | head -1)
  echo "instructions per item under callgrind ($n)"
  for pair in "$kernel_bench BM_RingEvents/$n/1" "$interp_bench BM_InterpretedCountedRingEvents/$n/1" \
              "$interp_bench BM_CompiledCountedRingEvents/$n/1" "$kernel_bench BM_RegisterActivations/$n/1" \
              "$interp_bench BM_InterpretedCountedRegisterActivations/$n" \
              "$interp_bench BM_CompiledCountedRegisterActivations/$n"; do
    read -r bench name <<< "$pair"
    printf '%-46s %6d\n' "$name" "$(instructions "$bench" "$name")"
  done
fi
