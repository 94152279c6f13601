library ieee;
use ieee.std_logic_1164.all;
entity narrow is
  port (n : in integer range 0 to 7; o : out integer range 0 to 15; io : inout integer range 2 to 9);
end entity;
architecture rtl of narrow is
begin
  o <= n + 1;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  signal wide : integer range 0 to 15 := 6;
  signal small : integer range 0 to 7;
  signal mid : integer range 0 to 5 := 3;
begin
  u: entity work.narrow port map (n => wide, o => small, io => mid);
  check: process
  begin
    wait for 1 ns;
    report "small " & integer'image(small);
    wait;
  end process;
end architecture;

