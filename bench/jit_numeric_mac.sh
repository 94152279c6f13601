#!/usr/bin/env bash
# Run phase (ms, median of RUNS, default 3) of a clocked multiply-accumulate RTL design: LANES
# (default 8) registered lanes, each a 32 x 32 unsigned or signed product added into a 72-bit
# accumulator with numeric_std, over CYCLES (default 5000) clock cycles, with the JIT by
# default, compiling at once, and with `--jit off`. TASKSET (e.g. "taskset -c 13") pins the runs.
#
#   bench/jit_numeric_mac.sh VEXA
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/three_ways.sh"

vexa=$(realpath "${1:?the vexa program}")
cycles=${CYCLES:-5000}
lanes=${LANES:-8}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > mac.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity mac_lane is
  generic (seed : natural; signed_lane : boolean);
  port (clk : in std_logic; acc_o : out std_logic_vector(71 downto 0));
end entity;

architecture rtl of mac_lane is
  signal a, b : std_logic_vector(31 downto 0) := std_logic_vector(to_unsigned(seed, 32));
  signal acc : unsigned(71 downto 0) := (others => '0');
begin
  process (clk)
  begin
    if rising_edge(clk) then
      a <= std_logic_vector(unsigned(a(30 downto 0) & (a(31) xor a(21) xor a(1) xor a(0))));
      b <= std_logic_vector(unsigned(b) + 16#1E3779B9#);
      if signed_lane then
        acc <= unsigned(signed(acc) + signed(a) * signed(b));
      else
        acc <= acc + unsigned(a) * unsigned(b);
      end if;
      if unsigned(a) < unsigned(b) then
        acc(0) <= not acc(0);
      end if;
    end if;
  end process;
  acc_o <= std_logic_vector(acc);
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity mac is end entity;

architecture top of mac is
  type accs is array (0 to $lanes - 1) of std_logic_vector(71 downto 0);
  signal clk : std_logic := '0';
  signal acc : accs;
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;
  lanes : for i in 0 to $lanes - 1 generate
    lane : entity work.mac_lane generic map (seed => 12345 + 7919 * i, signed_lane => i mod 2 = 1)
      port map (clk => clk, acc_o => acc(i));
  end generate;
  process
  begin
    wait for $cycles * 10 ns;
    done <= true;
    for i in 0 to $lanes - 1 loop
      report to_hstring(acc(i));
    end loop;
    wait;
  end process;
end architecture;
VHDL

three_ways mac.vhd
