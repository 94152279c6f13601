#!/usr/bin/env bash
# Bus-functional procedures that drive their signal parameters while they wait, the twin of
# jit_procedure_waits.sh: two processes call `send` (a std_logic and a std_logic_vector driven
# at each clock edge, whole, by element and by slice, with a little arithmetic) in a loop. The run
# phase (median of RUNS, runs alternating) interpreted and compiling at once, of the program given
# and of a reference program (another build).
#
#   bench/jit_procedure_drives.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13 bench/jit_procedure_drives.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
calls=${CALLS:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > procedure_drives.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity procedure_drives is end entity;
architecture a of procedure_drives is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal v1, v2 : std_logic := '0';
  signal d1, d2 : std_logic_vector(7 downto 0) := (others => '0');
  procedure send(signal clk : in std_logic; signal vld : out std_logic;
                 signal dat : out std_logic_vector(7 downto 0); n : natural) is
    variable acc : natural := 0;
  begin
    for i in 1 to n loop
      vld <= '1';
      dat <= "10100101";
      wait until rising_edge(clk);
      acc := (acc + i * 7) mod 1000;
      vld <= '0' after 1 ns;
      dat(3 downto 0) <= (others => 'Z');
      dat(7) <= '1';
      wait until rising_edge(clk);
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p1 : process
  begin
    for k in 1 to $calls loop
      send(clk, v1, d1, 20);
    end loop;
    done <= true;
    wait;
  end process;
  p2 : process
  begin
    for k in 1 to $calls loop
      send(clk, v2, d2, 16);
    end loop;
    wait;
  end process;
end architecture;
VHDL

compare_modes procedure_drives.vhd
