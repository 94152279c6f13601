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
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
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

compare_runs vector_calls.vhd
