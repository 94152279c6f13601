# Sourced by the bench/jit_*.sh scripts, which set `vexa`, `reference` (may be empty), `runs`
# and `work`: the run phase of one run and the medians of alternating runs.

# The run phase in ms of one run of program $1 on design file $2 (compiling at once).
run_ms() {
  VEXA_PHASES=1 VEXA_JIT_BACKGROUND=0 VEXA_LIBRARIES="$work/libs" "$1" --no-summary "$2" 2>&1 |
    sed -n 's/^\[run done in \([0-9]*\) ms\]$/\1/p'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# $runs runs of design $1 by `vexa` and `reference`, alternating; their medians.
compare_runs() {
  : > a.txt
  : > b.txt
  for _ in $(seq "$runs"); do
    run_ms "$vexa" "$1" >> a.txt
    if [ -n "$reference" ]; then run_ms "$reference" "$1" >> b.txt; fi
  done
  echo "compiled: $(median < a.txt) ms"
  if [ -n "$reference" ]; then echo "reference: $(median < b.txt) ms"; fi
}

# Design $1 interpreted (`VEXA_JIT=off`) and compiling at once, each $runs runs of `vexa` and
# `reference` alternating; the medians of each mode.
compare_modes() {
  for mode in interpreted compiled; do
    local env=VEXA_JIT=off
    if [ "$mode" = compiled ]; then env=VEXA_JIT_HOT=0; fi
    : > a.txt
    : > b.txt
    for _ in $(seq "$runs"); do
      (export "$env"; run_ms "$vexa" "$1") >> a.txt
      if [ -n "$reference" ]; then (export "$env"; run_ms "$reference" "$1") >> b.txt; fi
    done
    echo "$mode: $(median < a.txt) ms${reference:+, reference $(median < b.txt) ms}"
  done
}
