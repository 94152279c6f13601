-- Compiled drives of numeric_std's logical operators, shifts and rotations of signed and
-- unsigned (counts computed at run time, negative ones and counts past the length among them)
-- and of to_stdlogicvector; a negative count of shift_left fails at its assignment.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity numeric_ops is end;
architecture a of numeric_ops is
  signal u : unsigned(9 downto 0) := "1001011010";
  signal s : signed(9 downto 0) := "1001011010";
  signal w : unsigned(9 downto 0);
  signal t : signed(9 downto 0);
  signal v : std_logic_vector(9 downto 0);
begin
  p: process
    variable k : integer := -3;
    variable b : bit_vector(9 downto 0) := "0110001101";
  begin
    for i in 1 to 16 loop
      w <= (u and not w) xor shift_left(u, k + 3);
      t <= (s or t) nand shift_right(s, k + 3);
      u <= (u srl k) xnor (u sll 1) after 1 ns;
      s <= (s rol k) nor rotate_right(s, k + 3) after 1 ns;
      v <= to_stdlogicvector(b) or std_logic_vector(w);
      b := b ror 1;
      wait for 2 ns;
      report to_string(u) & " " & to_string(s) & " " & to_string(w) & " " & to_string(t) & " " & to_string(v);
      k := k + 1;
    end loop;
    w <= shift_left(u, k - 20);
    wait for 1 ns;
    wait;
  end process;
end;
