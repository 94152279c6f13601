#!/usr/bin/env bash
# Calls of small functions of std_ulogic vectors from a compiled process: a loop passing a whole
# variable, slices and a literal, the run phase (compiling at once; median of RUNS) of the
# program given and of a reference program (another build), runs alternating.
#
#   bench/jit_vector_calls.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_vector_calls.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
iterations=${ITERATIONS:-2000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > vector_calls.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity vector_calls is end entity;
architecture a of vector_calls is
  function ones(v : std_ulogic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
  function top(v : std_ulogic_vector(3 downto 0)) return natural is
  begin
    if v(3) = '1' then return 8; end if;
    return 0;
  end function;
begin
  p: process
    variable vec : std_ulogic_vector(15 downto 0) := x"A5C3";
    variable acc : integer := 0;
  begin
    for k in 1 to $iterations loop
      acc := (acc + ones(vec) + ones(vec(7 downto 0)) + top(vec(11 downto 8)) + ones("0110")) mod 1000003;
    end loop;
    report "acc=" & integer'image(acc);
    wait;
  end process;
end architecture;
VHDL

# The run phase in ms of one run of program $1.
run_ms() {
  VEXA_PHASES=1 VEXA_JIT_BACKGROUND=0 VEXA_LIBRARIES="$work/libs" "$1" --no-summary vector_calls.vhd 2>&1 |
    sed -n 's/^\[run done in \([0-9]*\) ms\]$/\1/p'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > a.txt
: > b.txt
for _ in $(seq "$runs"); do
  run_ms "$vexa" >> a.txt
  if [ -n "$reference" ]; then run_ms "$reference" >> b.txt; fi
done
echo "compiled: $(median < a.txt) ms"
if [ -n "$reference" ]; then echo "reference: $(median < b.txt) ms"; fi
