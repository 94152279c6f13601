-- Signal drives in the frame form: an element and a slice as byte ranges, a whole vector from
-- another signal, and an integer word with its subtype bounds.
library ieee;
use ieee.std_logic_1164.all;
entity drives is end;
architecture a of drives is
  signal s, a, b : std_logic_vector(7 downto 0) := "01010101";
  signal n : integer range 0 to 99 := 0;
begin
  p: process
  begin
    s(3) <= '1';
    s(7 downto 4) <= (others => '0');
    a <= b;
    n <= n + 1 after 5 ns;
    wait for 10 ns;
    assert n = 1 and s = "00001101" and a = b report "wrong drives" severity failure;
    report "drives done";
    wait;
  end process;
end;
