-- Compiled drives that take the general path: transport drives of zero delay of a whole vector
-- and of an integer, then a negative delay of a whole vector, which fails the run at its
-- assignment.
library ieee;
use ieee.std_logic_1164.all;
entity general is end;
architecture a of general is
  signal v : std_logic_vector(3 downto 0) := "0000";
  signal n : integer range 0 to 99 := 0;
begin
  p: process
    variable d : time := 2 ns;
  begin
    for i in 1 to 4 loop
      v <= transport v(2 downto 0) & not v(3);
      v <= transport v(2 downto 0) & v(3) after 1 ns;
      n <= transport n + 1;
      wait for 1 ns;
      v <= not v after d;
      d := d - 1 ns;
      wait for 4 ns;
    end loop;
    wait;
  end process;
end;
