-- numeric_std "*" of vectors and of a vector and an integer in a process: the products
-- are byte operations of its code, so nothing of it is refused (the package body of "*" is not).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity products is end entity;

architecture a of products is
  signal u : unsigned(31 downto 0) := x"0000_1234";
  signal s : signed(15 downto 0) := x"F00D";
begin
  p : process
    variable acc : unsigned(63 downto 0) := (others => '0');
    variable sacc : signed(31 downto 0) := (others => '0');
  begin
    for i in 1 to 200 loop
      acc := acc + u * (u(15 downto 0) & unsigned(s));
      sacc := sacc + s * s + (-3) * signed(x"00" & u(7 downto 0));
      u <= u + 17;
      s <= s - 5;
      wait for 1 ns;
    end loop;
    report to_hstring(acc) & " " & to_hstring(sacc);
    wait;
  end process;
end architecture;
