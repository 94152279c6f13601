-- bit_vector signals, stored as a word per element, are operands of compiled byte operations:
-- logical operators, shifts, comparisons, reductions, slices, conversions and to_string.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_bit.all;

entity bits is
end entity;

architecture a of bits is
  signal clk : bit := '0';
  signal a : bit_vector(7 downto 0) := x"A7";
  signal b : bit_vector(0 to 7) := x"3C";
  signal u : unsigned(5 downto 0) := "101101";
  signal l : std_logic_vector(7 downto 0);
  signal y : bit_vector(7 downto 0);
  signal f : bit;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p : process (clk)
    variable v : bit_vector(7 downto 0);
  begin
    if clk = '1' then
      v := (a xor b) and not a;
      y <= v;
      f <= xor a;
      l <= to_stdlogicvector(a(6 downto 0) & b(1));
      if a > b then
        report "a above b: " & to_string(a) & " " & to_string(b(2 to 5)) & " " & to_hstring(a);
      end if;
      report to_string(v) & " " & to_string(u) & " " & to_string(a sll 2) & " " & to_string(l);
    end if;
  end process;

  q : process (clk)
  begin
    if clk = '1' then
      a <= a rol 3;
      b <= b(1 to 7) & b(0);
      u <= u + 5;
    end if;
  end process;

  r : process (y, f)
  begin
    report "y " & to_string(y) & " f " & to_string(f);
  end process;
end architecture;
