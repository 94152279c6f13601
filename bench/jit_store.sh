#!/usr/bin/env bash
# Whole-command time of a design run three ways: with the JIT and an empty code store (it
# compiles and fills the store), again with that store (its code loaded, nothing compiled if
# every unit's translation is the same), and with `--jit off`. Interleaved rounds, medians of
# RUNS (default 5), and the ratios of the same round; each line names its compile and load
# counts ("[compiled ...]", "[loaded ...]" of VEXA_PHASES) and its peak memory.
#
#   bench/jit_store.sh pipeline [VEXA]      256 numeric_std adder stages (STAGES, CYCLES)
#   bench/jit_store.sh ARGS-FILE [VEXA]     a command line, one argument a line, run in the
#                                           file's folder (an OSVVM test's file list, say)
set -euo pipefail

what=${1:?pipeline or a file of arguments}
vexa=$(realpath "${2:-$(dirname "$0")/../build/bin/vexa}")
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $what == pipeline ]]; then
  stages=${STAGES:-256}
  cycles=${CYCLES:-100000}
  "$(dirname "$0")/pipeline_design.sh" instances "$stages" "$cycles" > "$work/pipeline.vhd"
  args=(--top pipeline "$work/pipeline.vhd")
  folder=$work
else
  mapfile -t args < "$what"
  folder=$(dirname "$(realpath "$what")")
fi

# one LABEL STORE-OPTION...: one run; prints "ms mib compiled loaded".
one() {
  local out=$work/err
  (cd "$folder" && env VEXA_PHASES=1 VEXA_PEAK_MEMORY=1 /usr/bin/env time -f '%e' -o "$work/time" \
    "$vexa" --no-summary "$@" "${args[@]}" >"$work/out" 2>"$out") || true
  local ms mib compiled loaded
  ms=$(awk '{ printf "%d", $1 * 1000 }' "$work/time")
  mib=$(sed -n 's/^vexa: peak memory \([0-9]*\) MiB$/\1/p' "$out")
  compiled=$({ grep -a -o 'compiled [0-9]* functions' "$out" || true; } | awk '{ s += $2 } END { print s + 0 }')
  loaded=$({ grep -a -o 'loaded [0-9]* functions' "$out" || true; } | awk '{ s += $2 } END { print s + 0 }')
  echo "$ms ${mib:-?} $compiled $loaded"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
first=() second=() off=() r2=() r3=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/store"
  read -r f fm fc fl < <(one --jit-cache "$work/store")
  read -r s sm sc sl < <(one --jit-cache "$work/store")
  read -r o om _ _ < <(one --jit off --jit-cache off)
  first+=("$f") second+=("$s") off+=("$o")
  r2+=("$(awk -v a="$s" -v b="$f" 'BEGIN { printf "%.3f", a / b }')")
  r3+=("$(awk -v a="$s" -v b="$o" 'BEGIN { printf "%.3f", a / b }')")
  echo "round $i: first ${f} ms (${fm} MiB, compiled $fc, loaded $fl), from the store ${s} ms (${sm} MiB," \
    "compiled $sc, loaded $sl), --jit off ${o} ms (${om} MiB)"
done
echo "medians of $runs: first $(median "${first[@]}") ms, from the store $(median "${second[@]}") ms," \
  "--jit off $(median "${off[@]}") ms; store/first $(median "${r2[@]}"), store/off $(median "${r3[@]}")"
