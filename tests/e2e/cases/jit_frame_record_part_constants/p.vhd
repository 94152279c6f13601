library ieee;
use ieee.std_logic_1164.all;
package p is
  constant width_c : natural := 27;
  constant base_c : natural := 2;
  type ctrl_t is record
    we : std_ulogic;
    wdata : std_ulogic_vector(31 downto 0);
    re : std_ulogic;
    n : integer;
  end record;
end package;
