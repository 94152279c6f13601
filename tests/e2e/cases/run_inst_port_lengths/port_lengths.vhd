library ieee;
use ieee.std_logic_1164.all;
package arrays is
  type vectors is array (natural range <>) of std_logic_vector;
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.arrays.all;
entity lengths is
  port (d : in std_logic_vector(7 downto 0); e : in vectors(0 to 1)(3 downto 0));
end entity;
architecture rtl of lengths is begin end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.arrays.all;
entity top is end entity;
architecture a of top is
  signal s16 : std_logic_vector(15 downto 0);
  signal e8 : vectors(0 to 1)(7 downto 0);
begin
  u: entity work.lengths port map (d => s16, e => e8);
end architecture;
