-- An element of an array of vectors read and driven at a run-time index that leaves the
-- signal's range: compiled code hands the assignment to the interpreter, which reports it.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity index is end;
architecture a of index is
  type words is array (1 to 3) of unsigned(7 downto 0);
  signal w : words := (x"01", x"02", x"03");
begin
  p: process
    variable j : integer := 1;
  begin
    for c in 1 to 3 loop
      w(4 - j) <= w(j) + 1;
      w(j) <= w(j + 1) + 2;
      j := j + 1;
      wait for 1 ns;
    end loop;
    wait;
  end process;
end;
