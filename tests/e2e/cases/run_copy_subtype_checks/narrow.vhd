library ieee;
use ieee.std_logic_1164.all;
entity narrow is end entity;
architecture a of narrow is
  signal a : std_ulogic := '1';
  signal y : X01;
  signal i : integer := 4;
  signal n : natural;
begin
  y <= a;
  n <= i after 1 ns;
  process begin
    wait for 2 ns;
    report "y=" & std_ulogic'image(y) & " n=" & integer'image(n);
    i <= -1;
    wait for 2 ns;
    report "unreachable";
    wait;
  end process;
end architecture;
