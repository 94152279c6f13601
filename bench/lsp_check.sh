#!/usr/bin/env bash
# Times `vexa-lsp --check` of a copy of the OSVVM core library against `vexa --analyze-only -f`
# of the same file list, whole process, best of 5.
#
#   bench/lsp_check.sh OSVVM_DIR [BUILD_DIR]
#
# The check finds the design through the copy's osvvm.pro; the file list for vexa is the one the
# plan mode writes for a test after that build script, so both analyse the same files in the same
# order.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 OSVVM_DIR [BUILD_DIR]" >&2
  exit 2
fi
src=$(cd "$1" && pwd)
build=${2:-$(dirname "$0")/../build}
lsp=$build/bin/vexa-lsp
vexa=$build/bin/vexa
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src" "$work/OSVVM"
copy=$work/OSVVM

# Best wall time of `runs` runs of the command, in ms; its last output stays in $work/out.
best_ms() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local t0 t1 ms
    t0=$(date +%s%N)
    "$@" >"$work/out" 2>"$work/err" || true
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

echo "simulate bench_top" > "$work/tests.pro"
"$lsp" --osvvm-plan "$copy/osvvm.pro" "$work/tests.pro" "$work/plan" >/dev/null
list=$work/plan/tests/000_bench_top.f
rm -rf "$work/plan/generated"

vexa_ms=$(best_ms "$vexa" --analyze-only --keep-going -f "$list")
lsp_ms=$(best_ms "$lsp" --check "$copy")
echo "vexa-lsp --check: $(cat "$work/out")"
echo "files in the list: $(grep -vc '^library ' "$list")"
echo "vexa --analyze-only -f: ${vexa_ms} ms"
echo "vexa-lsp --check:       ${lsp_ms} ms ($(awk -v a="$lsp_ms" -v b="$vexa_ms" 'BEGIN { printf "%.2f", b ? a / b : 0 }')x)"
