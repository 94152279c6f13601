#!/usr/bin/env bash
# Procedures that wait clock edges, as bus-functional models do: two processes call `pulse`
# (a drive, a loop of `wait until rising_edge(clk)` with a little arithmetic, a drive) in a
# loop. The run phase (median of RUNS, runs alternating) interpreted and compiling at once, of
# the program given and of a reference program (another build).
#
#   bench/jit_procedure_waits.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13 bench/jit_procedure_waits.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
calls=${CALLS:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > procedure_waits.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity procedure_waits is end entity;
architecture a of procedure_waits is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal s1, s2 : std_logic := '0';
  procedure pulse(signal s : out std_logic; n : natural) is
    variable acc : natural := 0;
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
      acc := (acc + i * 7) mod 1000;
    end loop;
    s <= '0';
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p1 : process
  begin
    for k in 1 to $calls loop
      pulse(s1, 50);
    end loop;
    done <= true;
    wait;
  end process;
  p2 : process
  begin
    for k in 1 to $calls loop
      pulse(s2, 40);
    end loop;
    wait;
  end process;
end architecture;
VHDL

compare_modes procedure_waits.vhd
