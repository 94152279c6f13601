-- A slice at run-time bounds shorter than its value: compiled drives of the earlier slices, then
-- the interpreter's length error at the assignment.
library ieee;
use ieee.std_logic_1164.all;
entity bad is end;
architecture a of bad is
  signal up : std_logic_vector(0 to 15) := (others => '0');
begin
  process
    variable m : natural := 0;
  begin
    for i in 0 to 3 loop
      up(m to m + 3) <= "1010";
      m := m + 3;
      wait for 1 ns;
    end loop;
    up(m to m + 2) <= "1010";
    wait;
  end process;
end;
