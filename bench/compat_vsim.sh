#!/usr/bin/env bash
# A vsim batch run against a plain run of the same files, both with a warm analysis cache, one
# sitting: the libraries of LIBS.f are compiled with vlib and vcom, the testbench into `work`;
# then `vexa compat vsim -c work.TOP -do "run -all; quit"` and `vexa --cache ... --top work.TOP`
# run REPEAT times each, in turns. Prints the median wall time of each and their ratio.
#
#   bench/compat_vsim.sh VEXA LIBS.f TESTBENCH.vhd TOP [REPEAT]
#
# LIBS.f holds `library NAME` lines and paths, as `vexa -f` reads it (paths absolute or relative
# to the list). Example with OSVVM's library and a small testbench, on a core of its own:
#   taskset -c 0 bench/compat_vsim.sh build/bin/vexa osvvm.f tb.vhd store_tb 15
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 VEXA LIBS.f TESTBENCH.vhd TOP [REPEAT]" >&2; exit 2; }
vexa=$(realpath "$1")
libs=$(realpath "$2")
tb=$(realpath "$3")
top=$4
repeat=${5:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/file_list.sh"

cd "$work"
plain=(--std 08 --cache plain.cache --no-summary)
current=""
files=()
flush() {
    [ ${#files[@]} -eq 0 ] && return
    "$vexa" compat vlib "$current"
    "$vexa" compat vcom -2008 -work "$current" "${files[@]}" > /dev/null 2>&1
    files=()
}
while read -r lib path; do
    if [ "$lib" != "$current" ]; then
        flush
        current=$lib
        plain+=(--work "$lib")
    fi
    files+=("$path")
    plain+=("$path")
done < <(list_files "$libs")
flush
"$vexa" compat vlib work
"$vexa" compat vcom -2008 "$tb" > /dev/null 2>&1
plain+=(--work work "$tb" --top "work.$top")

vsim_run() { "$vexa" compat vsim -c "work.$top" -do "run -all; quit" > /dev/null 2>&1 || true; }
plain_run() { "$vexa" "${plain[@]}" > /dev/null 2>&1 || true; }
# Warm both caches.
vsim_run
plain_run

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }
vsim_times=()
plain_times=()
for _ in $(seq "$repeat"); do
    start=$(date +%s%N); vsim_run; vsim_times+=("$(ms "$start" "$(date +%s%N)")")
    start=$(date +%s%N); plain_run; plain_times+=("$(ms "$start" "$(date +%s%N)")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
v=$(median "${vsim_times[@]}")
p=$(median "${plain_times[@]}")
echo "vsim batch run: ${v} ms; plain run: ${p} ms (median of ${repeat}, warm cache)"
awk -v v="$v" -v p="$p" 'BEGIN { printf "  ratio %.2fx\n", v / p }'
