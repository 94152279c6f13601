#!/usr/bin/env bash
# The compat store's figures, one sitting:
# - cold and warm `vexa compat ghdl --elab-run` of a store holding the libraries of LIBS.f and a
#   testbench: the analysis phase of each run (VEXA_PHASES: "analysis done" cold, "analysis
#   loaded" warm) and their ratio;
# - the libraries of PER_FILE.f compiled with one `ghdl -a` per file against one `ghdl -a` of all
#   their files: wall times and their ratio.
#
#   bench/compat_store.sh VEXA LIBS.f TESTBENCH.vhd TOP PER_FILE.f
#
# A file list holds `library NAME` lines and paths, as `vexa -f` reads it (paths absolute or
# relative to the list). Example with the corpora of OSVVM and UVVM Light:
#   bench/compat_store.sh build/bin/vexa osvvm.f tb.vhd tb uvvm_util.f
set -euo pipefail

[ $# -eq 5 ] || { echo "usage: $0 VEXA LIBS.f TESTBENCH.vhd TOP PER_FILE.f" >&2; exit 2; }
vexa=$(realpath "$1")
libs=$(realpath "$2")
tb=$(realpath "$3")
top=$4
per_file=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/file_list.sh"

# One `ghdl -a` per library of the list, all its files at once.
analyze_by_library() {
    local list=$1 lib path current="" files=()
    while read -r lib path; do
        if [ -n "$current" ] && [ "$lib" != "$current" ]; then
            "$vexa" compat ghdl -a --std=08 "--work=$current" "${files[@]}" > /dev/null 2>&1
            files=()
        fi
        current=$lib
        files+=("$path")
    done < <(list_files "$list")
    [ ${#files[@]} -eq 0 ] || "$vexa" compat ghdl -a --std=08 "--work=$current" "${files[@]}" > /dev/null 2>&1
}

phase_ms() { sed -n "s/^\[analysis $1 in \([0-9.]*\) ms\]\$/\1/p" "$2" | tail -1; }

mkdir "$work/store" && cd "$work/store"
analyze_by_library "$libs"
"$vexa" compat ghdl -a --std=08 "$tb" > /dev/null 2>&1
# Cold: no kept analysis (the store keeps it beside each library's record).
rm -f -- *.cache
VEXA_PHASES=1 "$vexa" compat ghdl --elab-run --std=08 "$top" > /dev/null 2> cold.err || true
VEXA_PHASES=1 "$vexa" compat ghdl --elab-run --std=08 "$top" > /dev/null 2> warm.err || true
cold=$(phase_ms done cold.err)
warm=$(phase_ms loaded warm.err)
echo "store --elab-run analysis: cold ${cold:-?} ms, warm ${warm:-?} ms"
if [ -n "$cold" ] && [ -n "$warm" ]; then
    awk -v c="$cold" -v w="$warm" 'BEGIN { printf "  ratio %.1fx\n", c / w }'
fi

mkdir "$work/all" "$work/each"
cd "$work/all"
start=$(date +%s%N)
analyze_by_library "$per_file"
all=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
cd "$work/each"
start=$(date +%s%N)
while read -r lib path; do
    "$vexa" compat ghdl -a --std=08 "--work=$lib" "$path" > /dev/null 2>&1
done < <(list_files "$per_file")
each=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
echo "one ghdl -a per library: ${all} s; one per file: ${each} s"
awk -v a="$all" -v e="$each" 'BEGIN { printf "  ratio %.1fx\n", e / a }'
