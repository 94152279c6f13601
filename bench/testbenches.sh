#!/usr/bin/env bash
# Wall time and peak memory of real testbenches run through `vexa`, with analysis, elaboration
# and run timed separately (the VEXA_PHASES lines).
#
#   bench/testbenches.sh [-v VEXA] [-r RUNS] FOLDER...
#
# Each FOLDER holds one file NAME.args per testbench: the arguments of the `vexa` command line
# that runs it (sources, file lists, --std, --top ...), separated by blanks or line ends; lines
# starting with '#' are comments. Paths in it are absolute or relative to the folder. Each
# testbench runs in a fresh working folder (testbenches write transcripts and result files).
#
# Per testbench the script runs `vexa` three times: with --analyze-only, with --elaborate-only
# and in full, and prints the median over RUNS (default 1) full runs of each phase's time, the
# wall time and the peak resident memory (MiB) after analysis, after elaboration and of the
# whole run, the exit code and the last OSVVM "%% DONE" line when there is one.
set -euo pipefail

vexa=$(dirname "$0")/../build/bin/vexa
runs=1
while getopts "v:r:" opt; do
  case $opt in
    v) vexa=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) echo "usage: $0 [-v VEXA] [-r RUNS] FOLDER..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [-v VEXA] [-r RUNS] FOLDER..." >&2
  exit 2
fi
vexa=$(realpath "$vexa")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
phase_ms() { sed -n "s/^\[$1 [a-z]* in \([0-9]*\) ms\]\$/\1/p" "$2" | tail -1; }

# Runs vexa with the testbench's arguments and extra options in a fresh folder; leaves the
# output in $work/out, $work/err and "wall_s peak_kib" in $work/res; returns vexa's exit code.
run_vexa() {
  local folder=$1 argfile=$2
  shift 2
  local args
  mapfile -t args < <(grep -v '^[[:space:]]*#' "$argfile" | tr -s ' \t' '\n\n' | sed '/^$/d')
  rm -rf "$work/cwd"
  mkdir "$work/cwd"
  local code=0
  (cd "$folder" && VEXA_PHASES=1 /usr/bin/env time -f '%e %M' -o "$work/res" \
    "$vexa" --no-summary "$@" "${args[@]}" >"$work/out" 2>"$work/err") || code=$?
  return $code
}

printf '%-28s %8s %8s %8s %8s | %8s %8s %8s | %4s  %s\n' testbench analysis elab run wall \
  "MiB:ana" "+elab" "+run" exit "result"
for folder in "$@"; do
  folder=$(realpath "$folder")
  for argfile in "$folder"/*.args; do
    [[ -e $argfile ]] || continue
    name=$(basename "$argfile" .args)
    run_vexa "$folder" "$argfile" --analyze-only || true
    mem_a=$(tail -1 "$work/res" | awk '{ printf "%d", $2 / 1024 }')
    run_vexa "$folder" "$argfile" --elaborate-only || true
    mem_e=$(tail -1 "$work/res" | awk '{ printf "%d", $2 / 1024 }')
    ana=() elab=() run=() wall=() mem=()
    for ((i = 0; i < runs; i++)); do
      code=0
      run_vexa "$folder" "$argfile" || code=$?
      ana+=("$(phase_ms analysis "$work/err")")
      elab+=("$(phase_ms elaboration "$work/err")")
      run+=("$(phase_ms run "$work/err")")
      wall+=("$(tail -1 "$work/res" | awk '{ printf "%d", $1 * 1000 }')")
      mem+=("$(tail -1 "$work/res" | awk '{ printf "%d", $2 / 1024 }')")
    done
    result=$(grep -a '^%%.* DONE ' "$work/out" | tail -1 | tr -s ' ' | cut -c1-60 || true)
    if [[ -z ${run[0]} ]]; then
      result="failed: $(grep -a -m1 'error\|failure' "$work/out" "$work/err" | cut -c1-80 || true)"
    fi
    printf '%-28s %8s %8s %8s %8s | %8s %8s %8s | %4s  %s\n' "$name" \
      "$(median "${ana[@]}")" "$(median "${elab[@]}")" "$(median "${run[@]:-0}")" \
      "$(median "${wall[@]}")" "$mem_a" "$mem_e" "$(median "${mem[@]}")" "$code" "$result"
  done
done
echo "(times in ms, median of $runs full run(s); peak resident memory in MiB)"
