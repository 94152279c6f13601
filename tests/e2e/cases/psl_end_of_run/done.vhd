library ieee;
use ieee.std_logic_1164.all;
entity pslt is end entity;
architecture a of pslt is
  signal clk, done : std_logic := '0';
  -- psl default clock is rising_edge(clk);
begin
  clk <= not clk after 5 ns;
  done <= '1' after 30 ns;
  -- psl e1: assert eventually! done;
end architecture;
