#!/usr/bin/env bash
# Writes the pipeline benchmark's design to standard output: STAGES stages of a 32-bit
# numeric_std register (q <= d + 1) chained through a signal array and clocked CYCLES times,
# as instances of a `stage` entity or, with `flat`, as processes of a generate statement.
#
#   bench/pipeline_design.sh instances|flat STAGES CYCLES
set -euo pipefail
form=$1
stages=$2
cycles=$3
if [[ $form == instances ]]; then
  stage_statement="s: entity work.stage port map (clk => clk, d => w(i), q => w(i + 1));"
else
  stage_statement="p: process (clk) begin if rising_edge(clk) then w(i + 1) <= w(i) + 1; end if; end process;"
fi

cat <<EOF
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity stage is
  port (clk : in std_logic; d : in unsigned(31 downto 0);
        q : out unsigned(31 downto 0) := (others => '0'));
end entity;
architecture rtl of stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= d + 1;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity pipeline is
  generic (STAGES : positive := $stages; CYCLES : positive := $cycles);
end entity;
architecture a of pipeline is
  type words is array (0 to STAGES) of unsigned(31 downto 0);
  signal w : words := (others => (others => '0'));
  signal clk : std_logic := '0';
begin
  g: for i in 0 to STAGES - 1 generate
    $stage_statement
  end generate;
  clock: process
  begin
    for i in 1 to CYCLES loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      wait for 5 ns;
    end loop;
    report "last stage " & to_hstring(w(STAGES));
    wait;
  end process;
end architecture;
EOF
