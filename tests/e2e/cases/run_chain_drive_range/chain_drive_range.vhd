-- A drive whose value leaves its target's subtype after a wait: the interpreter's error, at the
-- drive, from the chain form as from the interpreter.
library ieee;
use ieee.std_logic_1164.all;

package range_pkg is
  subtype level_t is integer range 0 to 9;
  type pair_t is record
    level : level_t;
    flag  : std_logic;
  end record;
  procedure step(signal p : inout pair_t; signal clk : in std_logic; d : integer);
end package;

package body range_pkg is
  procedure step(signal p : inout pair_t; signal clk : in std_logic; d : integer) is
  begin
    p.flag <= '1';
    wait until rising_edge(clk);
    p.level <= p.level + d;
    wait until rising_edge(clk);
    p.flag <= '0';
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.range_pkg.all;

entity chain_drive_range is
end entity;

architecture test of chain_drive_range is
  signal clk : std_logic := '0';
  signal p : pair_t := (0, '0');
begin
  clk <= not clk after 5 ns when now < 300 ns;

  stepper : process
  begin
    for i in 1 to 5 loop
      step(p, clk, 3);
      report "level " & integer'image(p.level);
    end loop;
    wait;
  end process;
end architecture;
