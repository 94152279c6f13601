-- A procedure whose check fails after a wait: the error is the interpreter's, at its place.
library ieee;
use ieee.std_logic_1164.all;
entity leave_fails is end entity;
architecture a of leave_fails is
  signal clk : std_logic := '0';
  procedure step(n : natural; v : inout integer) is
    variable small : integer range 0 to 5 := 0;
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
      small := small + 2;
      v := v + small;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns;
  p: process
    variable t : integer := 0;
  begin
    for j in 1 to 4 loop
      step(j, t);
      report "p " & integer'image(j) & " t=" & integer'image(t);
    end loop;
    wait;
  end process;
end architecture;
