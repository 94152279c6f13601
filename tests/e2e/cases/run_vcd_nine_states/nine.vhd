-- A std_logic signal and vector through the nine values: the VCD keeps each letter (x and z in
-- lower case as in IEEE 1364), or folds them onto the four states with --vcd-states 4.
library ieee;
use ieee.std_logic_1164.all;
entity nine is end entity;
architecture a of nine is
  signal s : std_logic;
  signal v : std_logic_vector(0 to 8) := "UX01ZWLH-";
begin
  process
    constant values : std_logic_vector(0 to 8) := "UX01ZWLH-";
  begin
    for i in values'range loop
      s <= values(i);
      wait for 1 ns;
    end loop;
    v <= "-HLWZ10XU";
    wait;
  end process;
end architecture;
