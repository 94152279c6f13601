-- An unconstrained out port associated by a slice: its range goes in the direction of its index
-- subtype (0 to 3), so `y(3 downto 0)` is refused where it is associated.
library ieee;
use ieee.std_logic_1164.all;
entity sub is
  port (y : out std_logic_vector);
end entity;
architecture a of sub is
begin
  y <= (y'range => '1');
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity out_slice is end entity;
architecture a of out_slice is
  signal s : std_logic_vector(7 downto 0);
begin
  u: entity work.sub port map (y(3 downto 0) => s(5 downto 2));
end architecture;
