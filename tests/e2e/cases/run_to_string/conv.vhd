library ieee;
use ieee.std_logic_1164.all;
entity conv is end entity;
architecture a of conv is
  type color is (red, green, blue);
  type mixed is ('a', 'B', Zed);
  type dist is range 0 to 1000000 units mm; cm = 10 mm; m = 100 cm; end units;
  subtype small is integer range -5 to 5;
begin
  p: process
    variable c : color := green;
    variable x : real := 1.5;
    variable z : real := -0.125;
    variable n : natural := 0;
    variable d : dist := 25 mm;
    variable t : time := 1500 ps;
    variable bv : bit_vector(4 downto 0) := "10110";
    variable slv : std_logic_vector(5 downto 0) := "110101";
  begin
    report to_string(42) & "|" & to_string(-7) & "|" & to_string(small'(3)) & "|" & to_string(integer'low);
    report to_string(c) & "|" & to_string(blue) & "|" & to_string(mixed'('B')) & "|" & to_string(Zed) & "|" & to_string(character'('a'));
    report to_string(true) & "|" & to_string(bit'('1')) & "|" & to_string(note);
    report to_string(x) & "|" & to_string(x, n) & "|" & to_string(x, 3) & "|" & to_string(2.0, 1) & "|" & to_string(z, 2);
    report to_string(3.14159, "%.2f") & "|" & to_string(1234.5, "%e") & "|" & to_string(0.5, "%g") & "|" & to_string(1.0e20);
    report to_string(20 ns) & "|" & to_string(t, ns) & "|" & to_string(3 ms, us) & "|" & to_string(-2 ps, ns) & "|" & to_string(0 fs);
    report to_string(d) & "|" & to_string(d * 120);
    report to_string(bv) & "|" & to_string(bv(1 downto 2)) & "|";
    report to_hstring(bv) & "|" & to_ostring(bv) & "|" & to_bstring(bv) & "|" & to_hstring(bv(3 downto 0)) & "|" & to_hstring(bv(1 downto 2)) & "|";
    report to_hex_string(bit_vector'(x"BEEF")) & "|" & to_octal_string(bit_vector'(o"1234")) & "|" & to_binary_string(bit_vector'(b"0011"));
    report to_string(slv) & "|" & to_hstring(slv) & "|" & to_ostring(slv) & "|" & to_hstring(std_logic_vector'("1X00")) & "|" & to_hstring(std_logic_vector'("ZZZZ0001"));
    wait;
  end process;
end architecture;
