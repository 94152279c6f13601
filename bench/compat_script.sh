#!/usr/bin/env bash
# A library's own build script through the ghdl front end, one `vexa compat ghdl -a` per file (as
# UVVM Light's script/compile.sh runs it), against one `vexa --analyze-only` of the same files:
# the median wall and CPU times of RUNS sittings and their ratio; then the script's warning
# lines, which each file prints once.
#
#   bench/compat_script.sh VEXA FILES.f [RUNS]
#
# FILES.f is a `vexa -f` file list. Example with UVVM Light:
#   (echo "library uvvm_util"; ls $UVVM/src_util/*.vhd ...) > uvvm.f   # in compile order
#   bench/compat_script.sh build/bin/vexa uvvm.f 5
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 VEXA FILES.f [RUNS]" >&2; exit 2; }
vexa=$(realpath "$1")
list=$(realpath "$2")
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/file_list.sh"
flags=(--std=08 -frelaxed-rules -Wno-hide -Wno-shared)

mapfile -t entries < <(list_files "$list")

# Wall and CPU (user + system) seconds of a command, as "WALL CPU".
timed() {
    /usr/bin/time -o "$work/time.txt" -f "%e %U %S" "$@" > /dev/null 2> "$work/cmd.err"
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time.txt"
}

script() {
    rm -rf "$work/each" && mkdir "$work/each" && cd "$work/each"
    : > "$work/script.err"
    for entry in "${entries[@]}"; do
        "$vexa" compat ghdl -a "${flags[@]}" "--work=${entry%% *}" "${entry#* }" 2>> "$work/script.err"
    done
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

one_walls=() one_cpus=() each_walls=() each_cpus=()
for ((i = 0; i < runs; i++)); do
    read -r w c < <(timed "$vexa" --std 08 --compat --allow unprotected-shared-variable --analyze-only -f "$list")
    one_walls+=("$w") one_cpus+=("$c")
    start=$(date +%s%N)
    script
    read -r cu cs < <(awk '{ print $16, $17 }' /proc/$$/stat)
    each_walls+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')")
    each_cpus+=("$(awk -v u="$cu" -v s="$cs" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f", (u + s) / hz }')")
done
one_w=$(printf '%s\n' "${one_walls[@]}" | median)
one_c=$(printf '%s\n' "${one_cpus[@]}" | median)
# The shell's children's CPU times add up over every command: less the single runs', over the count.
each_w=$(printf '%s\n' "${each_walls[@]}" | median)
one_sum=$(printf '%s\n' "${one_cpus[@]}" | awk '{ s += $1 } END { print s }')
each_c=$(awk -v t="${each_cpus[-1]}" -v o="$one_sum" -v n="$runs" 'BEGIN { printf "%.3f", (t - o) / n }')
echo "files: ${#entries[@]}; sittings: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one --analyze-only:      wall ${one_w} s, cpu ${one_c} s"
echo "one compat ghdl -a each: wall ${each_w} s, cpu ${each_c} s (mean of the children)"
awk -v a="$one_w" -v b="$each_w" -v c="$one_c" -v d="$each_c" \
    'BEGIN { printf "  ratio: wall %.1fx, cpu %.1fx\n", b / a, d / c }'
echo "warning lines of the last script: $(grep -c '^warning' "$work/script.err" || true)"
