-- The same for an inout port associated by elements and a slice.
library ieee;
use ieee.std_logic_1164.all;
entity sub_io is
  port (y : inout std_logic_vector);
end entity;
architecture a of sub_io is
begin
  y <= (y'range => 'Z');
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity inout_parts is end entity;
architecture a of inout_parts is
  signal s : std_logic_vector(7 downto 0);
begin
  u: entity work.sub_io port map (y(3) => s(5), y(2) => s(4), y(1 downto 0) => s(3 downto 2));
end architecture;
