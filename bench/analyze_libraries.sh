#!/usr/bin/env bash
# Times `vexa --analyze-only` over the OSVVM core library and UVVM Light, whole process, best of 5.
#
#   bench/analyze_libraries.sh OSVVM_DIR UVVM_LIGHT_DIR [VEXA]
#
# OSVVM_DIR is a checkout of the OSVVM repository, UVVM_LIGHT_DIR one of UVVM Light. The file lists
# follow each library's own compile order (osvvm.pro with its defaults below VHDL-2019, and
# script/compile.do then every BFM package). Also prints diagnostics counts and peak memory.
# VEXA_EXTRA_ARGS is added to every command line (bench/psl_analysis.sh gives `--psl`).
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 OSVVM_DIR UVVM_LIGHT_DIR [VEXA]" >&2
  exit 2
fi
osvvm=$(cd "$1" && pwd)
uvvm=$(cd "$2" && pwd)
vexa=${3:-$(dirname "$0")/../build/bin/vexa}
runs=${RUNS:-5}
read -r -a extra <<<"${VEXA_EXTRA_ARGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

osvvm_files=(
  IfElsePkg OsvvmTypesPkg OsvvmScriptSettingsPkg OsvvmSettingsPkg TextUtilPkg FileUtilPkg
  ResolutionPkg NamePkg OsvvmGlobalPkg CoverageVendorApiPkg_default TranscriptPkg
  deprecated/LanguageSupport2019Pkg_c deprecated/FileLinePathPkg_c deprecated/AssertApiPkg_c
  AlertLogPkg TbUtilPkg NameStorePkg MessageListPkg SortListPkg_int RandomBasePkg RandomPkg
  RandomProcedurePkg CoveragePkg DelayCoveragePkg ClockResetPkg ResizePkg ScoreboardGenericPkg
  ScoreboardPkg_IntV ScoreboardPkg_slv ScoreboardPkg_int ScoreboardPkg_signed
  ScoreboardPkg_unsigned MemorySupportPkg MemoryGenericPkg MemoryPkg ReportPkg
  deprecated/RandomPkg2019_c OsvvmContext OsvvmScriptSettingsPkg_default OsvvmSettingsPkg_default
)
uvvm_files=(
  types_pkg adaptations_pkg string_methods_pkg protected_types_pkg
  global_signals_and_shared_variables_pkg hierarchy_linked_list_pkg alert_hierarchy_pkg
  license_pkg methods_pkg bfm_common_pkg generic_queue_pkg data_queue_pkg data_fifo_pkg
  data_stack_pkg dummy_rand_extension_pkg rand_pkg dummy_func_cov_extension_pkg
  association_list_pkg func_cov_pkg uvvm_util_context
)

{
  echo "library osvvm"
  for f in "${osvvm_files[@]}"; do echo "$osvvm/$f.vhd"; done
} > "$work/osvvm.f"
{
  echo "library uvvm_util"
  for f in "${uvvm_files[@]}"; do echo "$uvvm/src_util/$f.vhd"; done
  find "$uvvm/src_bfm" -maxdepth 1 -name '*.vhd' | LC_ALL=C sort
} > "$work/uvvm.f"

measure() {
  local name=$1 list=$2
  shift 2
  local lines best="" mem=""
  lines=$(grep -v '^library ' "$list" | xargs cat | wc -l)
  for ((i = 0; i < runs; i++)); do
    local t0 t1 ms
    t0=$(date +%s%N)
    /usr/bin/env time -f '%M' -o "$work/mem" "$vexa" --analyze-only --keep-going \
      ${extra[@]+"${extra[@]}"} "$@" -f "$list" \
      >/dev/null 2>"$work/diag" || true
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    mem=$(tail -n 1 "$work/mem")
  done
  local errors warnings
  errors=$(grep -c '^error' "$work/diag" || true)
  warnings=$(grep -c '^warning' "$work/diag" || true)
  printf '%-10s %6d lines  best of %d: %5d ms  peak %6d KB  %d errors, %d warnings\n' \
    "$name" "$lines" "$runs" "$best" "$mem" "$errors" "$warnings"
}

measure osvvm "$work/osvvm.f" --std 08
measure uvvm "$work/uvvm.f" --std 08 --compat
