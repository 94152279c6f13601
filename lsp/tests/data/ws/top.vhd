library ieee;
use ieee.std_logic_1164.all;
use work.util.all;

entity top is  -- a clocked top
  port (clk : in std_logic; q : out std_logic_vector(WIDTH - 1 downto 0));
end entity;

architecture rtl of top is
  signal result, cntr : natural := 0;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      result <= double(cntr) + missing;
    end if;
  end process;
  q <= (others => '0');
end architecture;
