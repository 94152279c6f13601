-- Signal drives whose value is a byte-array expression of signals, clocked: numeric_std
-- arithmetic, std_ulogic operators, slices and concatenation, each the target's length.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity bytes is end;
architecture a of bytes is
  signal clk : std_logic := '0';
  signal d, q, r : unsigned(7 downto 0) := (others => '0');
  signal s : signed(5 downto 0) := "111100";
  signal a, b : std_logic_vector(7 downto 0) := "0101XZ10";
  signal andv, xorv, notv, cat, mixed : std_logic_vector(7 downto 0) := (others => 'U');
  signal up : std_logic_vector(0 to 5) := "HL01WU";
  signal upcat : std_logic_vector(0 to 3) := "0000";
begin
  counter: process (clk)
  begin
    if rising_edge(clk) then
      q <= d + 1;
      r <= r - q;
      s <= s + 3;
      andv <= a and b;
      xorv <= a xor not b;
      notv <= not a;
      cat <= a(3 downto 0) & b(3 downto 0);
      mixed <= a(7 downto 6) & b(1 downto 0) & '1' & up(2 to 4);
      upcat <= up(4 to 5) & up(0 to 1) after 1 ns;
    end if;
  end process;

  stim: process
  begin
    for i in 1 to 6 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      d <= q + 2;
      a <= std_logic_vector(q) xor b;
      b <= b(6 downto 0) & b(7);
      up <= up(1 to 5) & up(0);
      wait for 5 ns;
    end loop;
    report "q=" & to_string(q) & " r=" & to_string(r) & " s=" & to_string(s) & " and=" & to_string(andv) &
           " xor=" & to_string(xorv) & " not=" & to_string(notv) & " cat=" & to_string(cat) &
           " mixed=" & to_string(mixed) & " upcat=" & to_string(upcat);
    wait;
  end process;
end;
