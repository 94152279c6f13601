-- TEXTIO's WRITE of integers and bit vectors (justified, in fields, wider and narrower than the
-- field) compiles in the frame form beside WRITE of strings; WRITE of std_logic vectors stays
-- with the interpreter.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;

entity writes is
end entity;

architecture a of writes is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 40 ns;

  p : process (clk)
    variable l : line;
    variable n : integer := -12;
    variable b : bit_vector(0 to 4) := "10110";
    variable w : integer := 2;
  begin
    if clk = '1' then
      write(l, n);
      write(l, string'(" "));
      write(l, n * 1000, right, 8);
      write(l, string'("|"));
      write(l, b);
      write(l, b(1 to 3), left, w);
      write(l, string'("|"));
      write(l, integer'high, left, 12);
      write(l, integer'low);
      write(l, string'("|"));
      write(l, n, left, w * 2);
      write(l, string'("|"));
      report l.all;
      deallocate(l);
      n := n * 7;
      b := b ror 1;
      w := w + 1;
    end if;
  end process;

  q : process (clk)
    variable l : line;
    variable s : std_logic_vector(3 downto 0) := "01XZ";
  begin
    if clk = '1' then
      write(l, s);
      write(l, 3);
      report l.all;
      deallocate(l);
      s := s(2 downto 0) & s(3);
    end if;
  end process;
end architecture;
