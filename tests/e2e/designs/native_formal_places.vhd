-- Integer actuals outside NATURAL from concurrent assignments, static expressions and a loop
-- variable; `shape` picks one.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity native_formal_places is generic (shape : natural := 0); end entity;
architecture a of native_formal_places is
  signal su : unsigned(39 downto 0) := (others => '0');
  signal sb : boolean;
  signal k : integer := 305419896;
begin
  g0: if shape = 0 generate su <= to_unsigned(k * 16 + 9, 40); end generate;
  g1: if shape = 1 generate sb <= su > k * 16 + 9; end generate;
  p: process
    constant c : integer := 2 ** 30;
    variable r : unsigned(39 downto 0);
  begin
    if shape = 2 then r := to_unsigned(c * 4, 40); end if;
    if shape = 3 then r := su + 2 ** 33; end if;
    for i in 0 to 2 loop
      if shape = 4 then r := su - (i + 1) * c * 2; end if;
    end loop;
    wait for 1 ns;
    report to_hstring(su) & " " & boolean'image(sb) & " " & to_hstring(r);
    wait;
  end process;
end architecture;
