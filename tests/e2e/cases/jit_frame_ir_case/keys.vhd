library ieee;
use ieee.std_logic_1164.all;
entity keys is end entity;
architecture a of keys is
  signal sel : std_logic_vector(3 downto 0) := "0110";
begin
  p: process
    variable n : integer := 0;
  begin
    case sel is
      when "0001" => n := 1;
      when "0110" | "1001" => n := 2;
      when others => n := 3;
    end case;
    assert n /= 2 report "the second key" severity note;
    wait;
  end process;
end architecture;
