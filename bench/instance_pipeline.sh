#!/usr/bin/env bash
# Clock cycles per second of a pipeline of register stages run through `vexa`: STAGES instances
# of a 32-bit numeric_std register stage (an entity with a clocked process, q <= d + 1) chained
# through a signal array, clocked CYCLES times. Median of RUNS runs of the run phase (the
# "[run done in N ms]" line of VEXA_PHASES); with `flat`, the same stages written as processes of
# a generate statement without instances, for comparison.
#
#   bench/instance_pipeline.sh [instances|flat] [VEXA]
#
# STAGES (default 256), CYCLES (default 20000) and RUNS (default 5) come from the environment.
# PROFILE=1 runs once more under `perf record` and prints the top of `perf report`.
# NATIVE_REF=1 measures the same runs again with VEXA_NO_NATIVE=1 (the numeric_std and
# std_logic_1164 calls through their VHDL bodies) and prints the gain of the native ones.
# JIT_REF=1 measures the same runs again with `--jit off` and prints the JIT's gain; each line
# names the run's compile count ("[compiled N functions ...]" of VEXA_PHASES).
set -euo pipefail

form=${1:-instances}
vexa=${2:-$(dirname "$0")/../build/bin/vexa}
stages=${STAGES:-256}
cycles=${CYCLES:-20000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/pipeline_design.sh" "$form" "$stages" "$cycles" > "$work/pipeline.vhd"

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
# measure LABEL [ENV...]: RUNS runs; sets run_ms and cpu_ms and prints one line.
measure() {
  local label=$1 times=() cpus=() ms
  shift
  for ((i = 0; i < runs; i++)); do
    env VEXA_PHASES=1 "$@" /usr/bin/env time -f '%U %S' -o "$work/cpu" "$vexa" --no-summary \
      --top pipeline "$work/pipeline.vhd" >"$work/out" 2>"$work/err" || true
    ms=$(sed -n 's/^\[run done in \([0-9]*\) ms\]$/\1/p' "$work/err")
    if [[ -z $ms ]]; then
      echo "the run failed:" >&2
      cat "$work/out" "$work/err" >&2
      exit 1
    fi
    times+=("$ms")
    cpus+=("$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu")")
  done
  run_ms=$(median "${times[@]}")
  cpu_ms=$(median "${cpus[@]}")
  compiled=$(grep -a '^\[compiled ' "$work/err" | tr '\n' ' ' || true)
  cat "$work/out"
  # On a loaded machine the run phase's wall time includes waiting; the process's CPU time
  # (analysis and elaboration included) is the steadier figure.
  printf '%s: %d stages, %d cycles, median of %d: run %d ms (%s) = %d cycles/s; CPU %d ms (%s) %s\n' \
    "$label" "$stages" "$cycles" "$runs" "$run_ms" "${times[*]}" \
    "$((cycles * 1000 / (run_ms > 0 ? run_ms : 1)))" "$cpu_ms" "${cpus[*]}" "$compiled"
}

measure "$form"
if [[ ${NATIVE_REF:-0} == 1 ]]; then
  native_run=$run_ms
  measure "$form, natives off" VEXA_NO_NATIVE=1
  awk -v on="$native_run" -v off="$run_ms" \
    'BEGIN { printf "natives gain %.1fx on the run phase\n", off / (on > 0 ? on : 1) }'
fi

if [[ ${JIT_REF:-0} == 1 ]]; then
  jit_run=$run_ms
  measure "$form, --jit off" VEXA_JIT=off
  awk -v on="$jit_run" -v off="$run_ms" \
    'BEGIN { printf "JIT gain %.2fx on the run phase\n", off / (on > 0 ? on : 1) }'
fi

if [[ ${PROFILE:-0} == 1 ]]; then
  perf record -g -o "$work/perf.data" "$vexa" --no-summary --top pipeline "$work/pipeline.vhd" \
    >/dev/null 2>&1
  perf report -i "$work/perf.data" --no-children --percent-limit 1.5 --stdio 2>/dev/null |
    grep -E '^ +[0-9]' | head -30
fi
