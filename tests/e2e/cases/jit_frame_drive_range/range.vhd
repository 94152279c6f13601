-- A compiled drive of a value outside the signal's subtype: the interpreter reports it.
library ieee;
use ieee.std_logic_1164.all;
entity ranged is end;
architecture a of ranged is
  signal n : integer range 0 to 99 := 0;
  signal s : std_logic_vector(3 downto 0) := "0000";
begin
  p: process
  begin
    for i in 1 to 10 loop
      s(1) <= '1';
      n <= n + 40;
      wait for 1 ns;
    end loop;
    wait;
  end process;
end;
