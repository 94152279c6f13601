-- A register whose straight body runs many activations, then fails a range check; another
-- drives with a delay that turns negative later.
library ieee;
use ieee.std_logic_1164.all;

entity native_activation_error is
end entity;

architecture a of native_activation_error is
  signal clk : std_logic := '0';
  signal q : std_logic := '0';
  signal n : integer := 0;
begin
  clk <= not clk after 5 ns;

  reg: process (clk)
    variable c : integer range 0 to 120 := 0;
  begin
    if rising_edge(clk) then
      c := c + 1;
      q <= not q;
      n <= c;
    end if;
  end process;

  watch: process (n)
  begin
    if n mod 50 = 0 then
      report "n " & integer'image(n) & " q " & std_logic'image(q);
    end if;
  end process;
end architecture;
