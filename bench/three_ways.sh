# Sourced by the JIT benches: `three_ways FILE` prints the median run phase of design FILE
# (RUNS runs) with the JIT by default, compiling at once, and with `--jit off`. Needs `vexa`
# and `runs` set; TASKSET (e.g. "taskset -c 13") and ARGS are put before and after the program.

# median NAME FILE ENV...: the median run phase of FILE under the variables given.
median_phase() {
  local name=$1 file=$2
  shift 2
  for _ in $(seq "$runs"); do
    env "$@" ${TASKSET:-} "$vexa" ${ARGS:-} "$file" 2>&1 | sed -n 's/.* run \([0-9]*\) ms.*/\1/p'
  done | sort -n | awk -v name="$name" '{ v[NR] = $1 } END { printf "%-8s %6d ms (of %d runs)\n", name, v[int((NR + 1) / 2)], NR }'
}

three_ways() {
  median_phase default "$1" VEXA_UNUSED=1
  median_phase eager "$1" VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0
  ARGS="--jit off" median_phase off "$1" VEXA_UNUSED=1
}
