#!/usr/bin/env bash
# One OSVVM UART test (TbUart_SendGet1) run three ways, interleaved in one sitting, median of RUNS:
#   compiled  the OSVVM libraries from `vexa lib compile osvvm` (their kept analysis)
#   cache     the same files from a file list, with `--cache` (warm)
#   sources   the same files from a file list, analysed every time
# Prints each way's median wall time and its analysis time (VEXA_PHASES), and the ratios to `cache`.
#
#   bench/compiled_osvvm_run.sh OSVVM_LIBRARIES_DIR [VEXA]
#
# OSVVM_LIBRARIES_DIR is a checkout of OsvvmLibraries with osvvm, Common and UART; nothing is
# written into it. The test's generated package is replaced by a small one written here.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 OSVVM_LIBRARIES_DIR [VEXA]" >&2; exit 2; }
osvvm=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
vexa=$(realpath "${2:-$here/../build/bin/vexa}")
runs=${RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/records" "$work/empty" "$work/run"

VEXA_LIBRARIES=$work/records "$vexa" lib compile osvvm "$osvvm" > "$work/compile.out" 2> "$work/compile.err" || {
  cat "$work/compile.err" >&2
  exit 1
}
# The kit's files in order, with their libraries, as a file list.
awk -F'\t' '$1 == "file" { if ($2 != lib) { print "library " $2; lib = $2 } print $5 }' \
  "$work/records/osvvm.txt" > "$work/kit.f"

uart=$osvvm/UART/testbench
cat > "$work/common.vhd" <<VHDL
package OsvvmTestCommonPkg is
  constant PATH_TO_VALIDATED_RESULTS : string := "$osvvm/UART/ValidatedResults/";
end package;
VHDL
tb=("$work/common.vhd" "$uart/TestCtrl_e.vhd" "$uart/TbUart.vhd" "$uart/TbUart_SendGet1.vhd")
common=(--std 08 --quiet --no-summary --top TbUart_SendGet1 --work osvvm_tbuart)

# Prints "WALL_MS ANALYSIS_MS" of one run.
one_run() {
  local libs=$1
  shift
  local t0 t1
  cd "$work/run"
  t0=$(date +%s%N)
  VEXA_LIBRARIES=$libs VEXA_PHASES=1 "$vexa" "${common[@]}" "$@" > "$work/run.out" 2> "$work/run.err" || {
    echo "the run failed:" >&2
    cat "$work/run.err" >&2
    exit 1
  }
  t1=$(date +%s%N)
  local analysis
  analysis=$( (grep -o 'analysis [a-z]* in [0-9.]* ms' "$work/run.err" || true) | head -1 | awk '{ print $4 }')
  echo "$(( (t1 - t0) / 1000000 )) ${analysis:-0}"
}

compiled=() cache=() sources=()
one_run "$work/empty" -f "$work/kit.f" --cache "$work/c.cache" --analyze-only "${tb[@]}" > /dev/null
for ((i = 0; i < runs; i++)); do
  compiled+=("$(one_run "$work/records" "${tb[@]}")")
  cache+=("$(one_run "$work/empty" -f "$work/kit.f" --cache "$work/c.cache" "${tb[@]}")")
  sources+=("$(one_run "$work/empty" -f "$work/kit.f" "${tb[@]}")")
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { printf '%s\n' "${@:2}" | awk -v k="$1" '{ print $k }' | median; }
echo "OSVVM UART TbUart_SendGet1, $(head -1 "$work/compile.out" | cut -d';' -f1); runs: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
cw=$(column 1 "${compiled[@]}") ca=$(column 2 "${compiled[@]}")
kw=$(column 1 "${cache[@]}") ka=$(column 2 "${cache[@]}")
sw=$(column 1 "${sources[@]}") sa=$(column 2 "${sources[@]}")
printf '%-9s wall %5d ms  analysis %6s ms\n' compiled "$cw" "$ca" cache "$kw" "$ka" sources "$sw" "$sa"
awk -v c="$cw" -v k="$kw" -v s="$sw" 'BEGIN { printf "wall ratios to cache: compiled %.2fx, sources %.2fx\n", c / k, s / k }'
