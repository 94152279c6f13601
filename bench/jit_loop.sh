#!/usr/bin/env bash
# The JIT's figures, one sitting, runs alternating between the two engines:
# - jloop (a hot integer loop): the run phase with the JIT compiling in the background (the
#   default), compiling at once (VEXA_JIT_BACKGROUND=0) and with `--jit off` (median of RUNS), the
#   ratios, and the compile times of the "[compiled ...]" lines;
# - hello.vhd (which ends with an error report): whole runs with the JIT and with VEXA_JIT=off, median and interquartile range of
#   HELLO_RUNS each (a run that compiles nothing must not pay for the JIT);
# - INSTANCES instances of one entity with a hot loop: how many functions are compiled, in the
#   background and at once.
#
#   bench/jit_loop.sh [VEXA]
#
# Run it on a quiet core, e.g. `taskset -c 1 bench/jit_loop.sh`.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
vexa=${1:-$here/../build/bin/vexa}
runs=${RUNS:-11}
hello_runs=${HELLO_RUNS:-21}
instances=${INSTANCES:-4096}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$here/../tests/e2e/designs/jloop.vhd" "$work/jloop.vhd"

cat > "$work/many.vhd" <<VHDL
entity cell is
  generic (seed : integer := 1);
end entity;
architecture a of cell is
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 20 loop
      for i in 0 to 9 loop
        s := (s + i * k + seed) mod 1009;
      end loop;
    end loop;
    wait;
  end process;
end architecture;
entity many is end entity;
architecture a of many is
begin
  g: for n in 1 to $instances generate
    c: entity work.cell generic map (seed => 1);
  end generate;
end architecture;
VHDL

cp "$here/../tests/e2e/designs/hello.vhd" "$work/hello.vhd"
cd "$work"

# The median and the interquartile range of the numbers on standard input.
stats() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    q1 = v[int((NR + 3) / 4)]; q3 = v[int((3 * NR + 1) / 4)]
    printf "%.1f %.1f\n", m, q3 - q1 }'
}

phase() { sed -n "s/^\[$1 done in \([0-9.]*\) ms\]$/\1/p"; }
compiled() { sed -n 's/^\[compiled \([0-9]*\) functions (\([0-9]*\) blocks) \(on this thread\|in the background\) in \([0-9]*\) ms\]$/\1 \2 \4/p'; }

: > bg_run; : > jit_run; : > off_run; : > bg_compile_ms; : > compile_ms
for ((i = 0; i < runs; i++)); do
  VEXA_PHASES=1 "$vexa" --no-summary jloop.vhd 2> err > out
  grep -q 's=285915' out
  phase run < err >> bg_run
  compiled < err | awk '{ print $3 }' >> bg_compile_ms
  VEXA_PHASES=1 VEXA_JIT_BACKGROUND=0 "$vexa" --no-summary jloop.vhd 2> err > out
  grep -q 's=285915' out
  phase run < err >> jit_run
  compiled < err | awk '{ print $3 }' >> compile_ms
  VEXA_PHASES=1 "$vexa" --no-summary --jit off jloop.vhd 2> err > out
  grep -q 's=285915' out
  phase run < err >> off_run
done
read -r bg_med bg_iqr < <(stats < bg_run)
read -r jit_med jit_iqr < <(stats < jit_run)
read -r off_med off_iqr < <(stats < off_run)
read -r bg_comp_med bg_comp_iqr < <(stats < bg_compile_ms)
read -r comp_med comp_iqr < <(stats < compile_ms)
echo "jloop run phase, median of $runs: JIT in the background $bg_med ms (IQR $bg_iqr), at once $jit_med ms (IQR $jit_iqr), --jit off $off_med ms (IQR $off_iqr)"
awk -v a="$off_med" -v b="$bg_med" -v c="$jit_med" 'BEGIN { printf "jloop speed-up: %.2fx in the background, %.2fx at once\n", a / b, a / c }'
echo "jloop compile: in the background $bg_comp_med ms (IQR $bg_comp_iqr), beside the run; at once $comp_med ms (IQR $comp_iqr), included in the run phase"

: > hello_jit; : > hello_off
for ((i = 0; i < hello_runs; i++)); do
  t0=$(date +%s%N); "$vexa" --no-summary hello.vhd > /dev/null || true; t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))" | awk '{ print $1 / 1000 }' >> hello_jit
  t0=$(date +%s%N); VEXA_JIT=off "$vexa" --no-summary hello.vhd > /dev/null || true; t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))" | awk '{ print $1 / 1000 }' >> hello_off
done
read -r h_jit h_jit_iqr < <(stats < hello_jit)
read -r h_off h_off_iqr < <(stats < hello_off)
echo "hello.vhd whole run, median of $hello_runs: JIT $h_jit ms (IQR $h_jit_iqr), VEXA_JIT=off $h_off ms (IQR $h_off_iqr)"

VEXA_PHASES=1 "$vexa" --no-summary many.vhd 2> err > /dev/null
line=$(compiled < err)
echo "$instances instances of one entity: ${line:-0 0 0} (functions, blocks, ms) compiled in the background; run $(phase run < err) ms"
VEXA_PHASES=1 VEXA_JIT_BACKGROUND=0 "$vexa" --no-summary many.vhd 2> err > /dev/null
line=$(compiled < err)
echo "$instances instances of one entity: ${line:-0 0 0} (functions, blocks, ms) compiled at once; run $(phase run < err) ms"
VEXA_PHASES=1 "$vexa" --no-summary --jit off many.vhd 2> err > /dev/null
echo "$instances instances with --jit off: run $(phase run < err) ms"
