-- to_hstring and to_ostring of std_logic vectors, unsigned, signed and bit vectors in reports,
-- and the IEEE packages' WRITE, HWRITE and OWRITE of vectors, compile in the frame form: lengths
-- that are not whole digits, a leftmost 'Z' extending with 'Z', signed values extending their
-- sign, groups of 'Z', of weak values and of metavalues.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;

entity digits is
end entity;

architecture a of digits is
  type vectors is array (natural range <>) of std_logic_vector(9 downto 0);
  constant table : vectors := ("0101011110", "Z011011111", "ZZZZZZ0000", "10HL01UX11", "1-WZZZZ010",
                               "ZZZZZZZZZZ", "1111111111");
  signal clk : bit := '0';
  signal s : std_logic_vector(9 downto 0);
begin
  clk <= not clk after 5 ns when now < 70 ns;

  p : process (clk)
    variable k : natural := 0;
    variable v : std_logic_vector(9 downto 0);
    variable b : bit_vector(6 downto 0) := "1011001";
    variable l : line;
  begin
    if clk = '1' then
      v := table(k);
      s <= v;
      report to_hstring(v) & " " & to_ostring(v) & " " & to_hstring(unsigned(v)) & " " &
             to_ostring(signed(v)) & " " & to_hstring(signed(v(8 downto 0))) & " " &
             to_hstring(v(7 downto 0));
      report to_hstring(b) & " " & to_ostring(b) & " " & to_hstring(s(4 downto 0));
      write(l, v);
      write(l, string'(" "));
      hwrite(l, v, left, 5);
      owrite(l, v, right, 6);
      write(l, string'(" "));
      hwrite(l, signed(v));
      write(l, string'(" "));
      write(l, unsigned(v(3 downto 0)));
      report l.all;
      deallocate(l);
      b := b rol 1;
      k := (k + 1) mod 7;
    end if;
  end process;
end architecture;
