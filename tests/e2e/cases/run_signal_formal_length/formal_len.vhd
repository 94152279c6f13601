-- A whole value of another length driven through a signal formal of an unconstrained type is
-- a length mismatch naming both lengths and the formal's subtype.
library ieee;
use ieee.std_logic_1164.all;
entity formal_len is
  generic (fault : natural := 0);
end entity;
architecture a of formal_len is
  signal b : bit_vector(7 downto 0);
  signal l : std_logic_vector(7 downto 0);
  procedure drive_bits(signal x : out bit_vector; n : integer) is
  begin
    x <= (1 to n => '1');
  end procedure;
  procedure drive_logic(signal x : out std_logic_vector; n : integer) is
  begin
    x <= (1 to n => '1');
  end procedure;
begin
  process
  begin
    if fault = 0 then
      drive_bits(b, 5);
    else
      drive_logic(l, 5);
    end if;
    wait;
  end process;
end architecture;
