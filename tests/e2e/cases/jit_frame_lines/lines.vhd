-- TEXTIO lines written, read character by character, changed in place and deallocated in a
-- loop of a clocked process.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
entity lines is end entity;
architecture a of lines is
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 50 ns;

  p: process (clk)
    variable l, m : line;
    variable n, sum : integer := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      write(l, string'("step"));
      write(l, n, right, 4);
      sum := 0;
      for i in 1 to l'length loop
        sum := sum + character'pos(l(i));
      end loop;
      l(1) := 'S';
      m := new string'("abc");
      m(2) := l(1);
      write(l, ' ');
      write(l, m.all);
      write(l, ' ');
      write(l, sum);
      deallocate(m);
      if m = null then
        write(l, string'(" freed"));
      end if;
      writeline(output, l);
    end if;
  end process;
end architecture;
