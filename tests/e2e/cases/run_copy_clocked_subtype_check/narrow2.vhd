library ieee;
use ieee.std_logic_1164.all;
entity narrow2 is end entity;
architecture a of narrow2 is
  signal a : std_ulogic := '1';
  signal clk : std_ulogic := '0';
  signal y : X01;
begin
  reg: process (clk) begin if rising_edge(clk) then y <= a; end if; end process;
  process begin
    clk <= '1' after 1 ns, '0' after 2 ns, '1' after 4 ns;
    a <= 'Z' after 3 ns;
    wait for 2 ns;
    report "y=" & std_ulogic'image(y);
    wait;
  end process;
end architecture;
