-- rising_edge and falling_edge of a std_logic signal through every value a clock can take, in
-- a process that compiles in the frame form.
library ieee;
use ieee.std_logic_1164.all;
entity t3 is end;
architecture a of t3 is
  signal clk : std_logic := 'U';
  signal cnt : integer := 0;
begin
  stim: process begin
    clk <= '0'; wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= 'L'; wait for 5 ns; clk <= 'H'; wait for 5 ns;
    clk <= 'X'; wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns; clk <= 'Z'; wait for 5 ns;
    clk <= '1'; wait;
  end process;
  mon: process (clk)
    variable r, f : integer := 0;
  begin
    if rising_edge(clk) then r := r + 1; end if;
    if falling_edge(clk) then f := f + 1; end if;
    report "r = " & integer'image(r) & " f = " & integer'image(f);
  end process;
end;
