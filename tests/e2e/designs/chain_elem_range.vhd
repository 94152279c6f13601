-- An element drive of a signal parameter whose index leaves the signal after waits: the same
-- error, line and exit code as interpreted.
library ieee;
use ieee.std_logic_1164.all;

entity chain_elem_range is
end entity;

architecture sim of chain_elem_range is
  procedure walk(constant last : in natural; constant tag : in string; signal clk : in std_logic;
                 signal d : out std_logic_vector) is
  begin
    for i in 0 to last loop
      wait until rising_edge(clk);
      d(i) <= '1';
      report tag & " set " & integer'image(i);
    end loop;
  end procedure;
  signal clk : std_logic := '0';
  signal d : std_logic_vector(3 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns;
  process
  begin
    walk(3, "first", clk, d);
    walk(4, "second", clk, d);
    wait;
  end process;
end architecture;
