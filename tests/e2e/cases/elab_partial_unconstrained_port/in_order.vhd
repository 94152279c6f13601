-- Slices in the index subtype's direction are valid: the ports take the range 0 to 3.
library ieee;
use ieee.std_logic_1164.all;
entity sub_in is
  port (x : in std_logic_vector; y : out std_logic_vector);
end entity;
architecture a of sub_in is
begin
  y <= x;
  process begin
    report "x'range: " & integer'image(x'left) & " to " & integer'image(x'right);
    wait;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity in_order is end entity;
architecture a of in_order is
  signal a : std_logic_vector(7 downto 0) := "10100101";
  signal s : std_logic_vector(7 downto 0);
begin
  u: entity work.sub_in port map (x(0 to 3) => a(5 downto 2), y(0 to 1) => s(5 downto 4),
                                  y(2) => s(3), y(3) => s(2));
  process begin
    wait for 1 ns;
    report "s = " & to_string(s);
    wait;
  end process;
end architecture;
