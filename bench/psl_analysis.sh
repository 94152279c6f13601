#!/usr/bin/env bash
# What `--psl` costs analysis: OSVVM and UVVM Light analysed without and with it, rounds
# interleaved in one sitting (bench/analyze_libraries.sh, best of RUNS each), then the
# analysis of one directive replicated 65536 times by `forall`, best of 3.
#
#   bench/psl_analysis.sh OSVVM_DIR UVVM_LIGHT_DIR [VEXA]
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 OSVVM_DIR UVVM_LIGHT_DIR [VEXA]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
vexa=${3:-$here/../build/bin/vexa}
for round in 1 2; do
  echo "round $round without --psl"
  VEXA_EXTRA_ARGS="" "$here/analyze_libraries.sh" "$1" "$2" "$vexa"
  echo "round $round with --psl"
  VEXA_EXTRA_ARGS="--psl" "$here/analyze_libraries.sh" "$1" "$2" "$vexa"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/forall.vhd" <<'VHDL'
entity forall_bench is end entity;
architecture a of forall_bench is
  signal clk : bit;
  signal req, ack : bit_vector(0 to 15);
  -- psl default clock is clk'event and clk = '1';
begin
  -- psl f1: assert forall i in {0 to 65535} : always (req(i mod 16) = '1' -> next ack(i mod 16) = '1');
end architecture;
VHDL
best=""
for ((i = 0; i < 3; i++)); do
  t0=$(date +%s%N)
  "$vexa" --psl --analyze-only "$work/forall.vhd" >/dev/null 2>"$work/diag" || {
    cat "$work/diag" >&2
    exit 1
  }
  t1=$(date +%s%N)
  ms=$(((t1 - t0) / 1000000))
  if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
done
printf 'forall 65536-fold   best of 3: %5d ms\n' "$best"
