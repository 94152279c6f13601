#!/usr/bin/env bash
# Times `vexa-lsp --check` of a copy of the OSVVM core library against `vexa --analyze-only -f`
# of the same file list, whole process, best of 5.
#
#   bench/lsp_check.sh OSVVM_DIR [BUILD_DIR]
#
# The copy gets a vexa.f that follows osvvm.pro's compile order (its defaults below VHDL-2019),
# so that both programs analyse the same files in the same order. A second figure times the
# check of the copy without vexa.f, the design as the server finds it by itself.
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

files=(
  IfElsePkg OsvvmTypesPkg OsvvmScriptSettingsPkg OsvvmSettingsPkg TextUtilPkg FileUtilPkg
  ResolutionPkg NamePkg OsvvmGlobalPkg CoverageVendorApiPkg_default TranscriptPkg
  deprecated/LanguageSupport2019Pkg_c deprecated/FileLinePathPkg_c deprecated/AssertApiPkg_c
  AlertLogPkg TbUtilPkg NameStorePkg MessageListPkg SortListPkg_int RandomBasePkg RandomPkg
  RandomProcedurePkg CoveragePkg DelayCoveragePkg ClockResetPkg ResizePkg ScoreboardGenericPkg
  ScoreboardPkg_IntV ScoreboardPkg_slv ScoreboardPkg_int ScoreboardPkg_signed
  ScoreboardPkg_unsigned MemorySupportPkg MemoryGenericPkg MemoryPkg ReportPkg
  deprecated/RandomPkg2019_c OsvvmContext OsvvmScriptSettingsPkg_default OsvvmSettingsPkg_default
)

# Best wall time of `runs` runs of the command, in ms.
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

{
  echo "library osvvm"
  for f in "${files[@]}"; do echo "$f.vhd"; done
} > "$copy/vexa.f"
sed "s|^\([^l].*\)|$copy/\1|" "$copy/vexa.f" > "$work/osvvm.f"

vexa_ms=$(best_ms "$vexa" --analyze-only --keep-going -f "$work/osvvm.f")
lsp_ms=$(best_ms "$lsp" --check "$copy")
echo "vexa-lsp --check (vexa.f): $(cat "$work/out")"
echo "vexa --analyze-only -f:     ${vexa_ms} ms"
echo "vexa-lsp --check:           ${lsp_ms} ms ($(awk -v a="$lsp_ms" -v b="$vexa_ms" 'BEGIN { printf "%.2f", b ? a / b : 0 }')x)"

rm "$copy/vexa.f"
found_ms=$(best_ms "$lsp" --check "$copy")
echo "vexa-lsp --check (found):   ${found_ms} ms: $(cat "$work/out")"
