#!/usr/bin/env bash
# The analysis cache on a real testbench: analysis time of a cold run (no cache file yet) and of
# warm runs (loaded from the cache), their ratio, the cache file's size, and the peak resident
# memory of `--analyze-only` analysing against loading.
#
#   bench/analysis_cache.sh [-v VEXA] [-r RUNS] -- ARGS...
#
# ARGS are the `vexa` arguments that run the testbench (sources, file lists, --top ...), used as
# they are from the current folder; each run happens there with --cache pointing into a scratch
# folder. RUNS (default 3) cold and warm runs are made; the medians are printed.
set -euo pipefail

vexa=$(dirname "$0")/../build/bin/vexa
runs=3
while getopts "v:r:" opt; do
  case $opt in
    v) vexa=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) echo "usage: $0 [-v VEXA] [-r RUNS] -- ARGS..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [-v VEXA] [-r RUNS] -- ARGS..." >&2
  exit 2
fi
vexa=$(realpath "$vexa")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache=$work/d.cache

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
# Runs vexa with the cache; prints "analysis_ms peak_kib".
run() {
  VEXA_PHASES=1 /usr/bin/env time -f '%M' -o "$work/mem" "$vexa" --cache "$cache" "$@" \
    >"$work/out" 2>"$work/err" || true
  local ms
  ms=$(sed -n 's/^\[analysis [a-z]* in \([0-9]*\) ms\]$/\1/p' "$work/err" | tail -1)
  echo "${ms:-?} $(tail -1 "$work/mem")"
}

cold=() warm=()
for ((i = 0; i < runs; i++)); do
  rm -f "$cache"
  cold+=("$(run "$@" | cut -d' ' -f1)")
  warm+=("$(run "$@" | cut -d' ' -f1)")
done
rm -f "$cache"
mem_cold=$(run --analyze-only "$@" | cut -d' ' -f2)
mem_warm=$(run --analyze-only "$@" | cut -d' ' -f2)
c=$(median "${cold[@]}") w=$(median "${warm[@]}")
printf 'analysis cold %s ms, warm %s ms, ratio %s; cache %s KiB; peak --analyze-only: analysing %s MiB, loading %s MiB\n' \
  "$c" "$w" "$(awk -v c="$c" -v w="$w" 'BEGIN { if (w > 0) printf "%.1f", c / w; else print "?" }')" \
  "$(($(stat -c %s "$cache") / 1024))" "$((mem_cold / 1024))" "$((mem_warm / 1024))"
