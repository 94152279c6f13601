#!/usr/bin/env bash
# Inlining of nested functions: a process whose loop calls two small functions it declares, the
# run phase (compiling at once, so that the compile is inside it; median of RUNS) of the program
# given and of a reference program (another build, e.g. one without inlining), runs alternating.
# The loop stays below the 100,000,000 operations a process may run without waiting.
#
#   bench/jit_inline.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_inline.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
iterations=${ITERATIONS:-20000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > nested.vhd <<VHDL
entity nested is end entity;
architecture a of nested is
begin
  p: process
    function h(n : integer) return integer is
      variable s : integer := 0;
    begin
      for i in 1 to n loop s := s + i; end loop;
      return s;
    end function;
    function m(a, b : integer) return integer is
    begin
      if a > b then return a - b; end if;
      return b - a;
    end function;
    variable acc : integer := 0;
  begin
    for k in 1 to $iterations loop
      acc := (acc + h(k mod 8) + m(k mod 13, 6)) mod 1000003;
    end loop;
    report "acc=" & integer'image(acc);
    wait;
  end process;
end architecture;
VHDL

compare_runs nested.vhd
