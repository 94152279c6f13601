#!/usr/bin/env bash
# Run phase (ms, median of RUNS, default 3) of a process that calls a waiting procedure ROUNDS
# times (default 20000), which calls another with a byte-array local that waits 25 clock edges:
# each call's bytes must go back to the arena at its return, or every suspension carries all the
# calls before it. With the JIT by default, compiling at once, and with `--jit off`. TASKSET
# (e.g. "taskset -c 13") pins the runs.
#
#   bench/jit_nested_waits.sh VEXA
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/three_ways.sh"

vexa=$(realpath "${1:?the vexa program}")
rounds=${ROUNDS:-20000}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > nested.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
package nested_pkg is
  procedure count_ones(signal c, d : in std_logic; constant n : in natural; variable ones : inout integer);
  procedure count_round(signal c, d : in std_logic; variable ones : inout integer);
end package;
package body nested_pkg is
  procedure count_ones(signal c, d : in std_logic; constant n : in natural; variable ones : inout integer) is
    variable seen : std_logic_vector(0 to 63) := (others => '0');
  begin
    for i in 0 to n - 1 loop
      wait until rising_edge(c);
      seen(i mod 64) := d;
      if seen(i mod 64) = '1' then
        ones := ones + 1;
      end if;
    end loop;
  end procedure;
  procedure count_round(signal c, d : in std_logic; variable ones : inout integer) is
  begin
    count_ones(c, d, 25, ones);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.nested_pkg.all;
entity nested is
end entity;
architecture a of nested is
  signal clk, d : std_logic := '0';
begin
  clk <= not clk after 5 ns;
  d <= not d after 37 ns;
  process
    variable ones : integer := 0;
  begin
    for r in 1 to $rounds loop
      count_round(clk, d, ones);
    end loop;
    report "ones " & integer'image(ones);
    std.env.finish;
  end process;
end architecture;
VHDL

three_ways nested.vhd
