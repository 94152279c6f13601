#!/usr/bin/env bash
# The cost of compiled-library records: `vexa lib compile` of each kit, and a run of hello.vhd with
# and without both records installed (same sitting, runs interleaved, median of RUNS).
#
#   bench/library_records.sh OSVVM_LIBRARIES_DIR UVVM_DIR [VEXA]
#
# OSVVM_LIBRARIES_DIR is a checkout of OsvvmLibraries (its build scripts are read, nothing is
# written into it). UVVM_DIR is a UVVM checkout (script/component_list.txt); a UVVM Light checkout
# is accepted too: it is laid out as a UVVM kit in a scratch folder, its BFM packages compiled
# once more into EXTRA_COMPONENTS further libraries (default 16) to reach the size of full UVVM.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 OSVVM_LIBRARIES_DIR UVVM_DIR [VEXA]" >&2
  exit 2
fi
osvvm=$(cd "$1" && pwd)
uvvm=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
vexa=${3:-$here/../build/bin/vexa}
runs=${RUNS:-21}
extra=${EXTRA_COMPONENTS:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/records" "$work/empty"

if [[ ! -f $uvvm/script/component_list.txt && -d $uvvm/src_util ]]; then
  kit=$work/uvvm_kit
  mkdir -p "$kit/script" "$kit/uvvm_util/script"
  ln -s "$uvvm/src_util" "$kit/uvvm_util/src"
  ln -s "$uvvm/src_bfm" "$kit/uvvm_util/bfm"
  util=(types_pkg adaptations_pkg string_methods_pkg protected_types_pkg
        global_signals_and_shared_variables_pkg hierarchy_linked_list_pkg alert_hierarchy_pkg
        license_pkg methods_pkg bfm_common_pkg generic_queue_pkg data_queue_pkg data_fifo_pkg
        data_stack_pkg dummy_rand_extension_pkg rand_pkg dummy_func_cov_extension_pkg
        association_list_pkg func_cov_pkg uvvm_util_context)
  bfm=$(cd "$uvvm/src_bfm" && ls ./*.vhd | LC_ALL=C sort)
  {
    echo "# library uvvm_util"
    for f in "${util[@]}"; do echo "../src/$f.vhd"; done
    for f in $bfm; do echo "../bfm/${f#./}"; done
  } > "$kit/uvvm_util/script/compile_order.txt"
  echo uvvm_util > "$kit/script/component_list.txt"
  for ((k = 1; k <= extra; k++)); do
    mkdir -p "$kit/bitvis_vip_$k/script"
    for f in $bfm; do echo "../../uvvm_util/bfm/${f#./}"; done > "$kit/bitvis_vip_$k/script/compile_order.txt"
    echo "bitvis_vip_$k" >> "$kit/script/component_list.txt"
  done
  uvvm=$kit
fi

compile() {
  local kind=$1 dir=$2 t0 t1
  t0=$(date +%s%N)
  VEXA_LIBRARIES=$work/records "$vexa" lib compile "$kind" "$dir" > "$work/$kind.out" 2> "$work/$kind.err" || {
    cat "$work/$kind.err" >&2
    exit 1
  }
  t1=$(date +%s%N)
  printf '%-6s lib compile: %6.0f ms  %s\n' "$kind" "$(echo "($t1 - $t0) / 1000000" | bc -l)" \
    "$(head -1 "$work/$kind.out")"
}
compile uvvm "$uvvm"
compile osvvm "$osvvm"

hello=$here/../tests/e2e/designs/hello.vhd
one_run() {
  local t0 t1
  t0=$(date +%s%N)
  VEXA_LIBRARIES=$1 "$vexa" "$hello" > /dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
without=()
with=()
for ((i = 0; i < runs; i++)); do
  without+=("$(one_run "$work/empty")")
  with+=("$(one_run "$work/records")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m0=$(median "${without[@]}")
m1=$(median "${with[@]}")
printf 'hello.vhd without records: %7.2f ms (median of %d)\n' "$(echo "$m0 / 1000" | bc -l)" "$runs"
printf 'hello.vhd with both:       %7.2f ms (median of %d)\n' "$(echo "$m1 / 1000" | bc -l)" "$runs"
printf 'ratio: %.3f\n' "$(echo "$m1 / $m0" | bc -l)"
