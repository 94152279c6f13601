-- A byte-array value of another length than its target signal: the interpreter reports it at
-- the assignment, after the drives of the right length before it.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity length is end;
architecture a of length is
  signal clk : std_logic := '0';
  signal a : std_logic_vector(7 downto 0) := "00001111";
  signal q : unsigned(7 downto 0) := (others => '0');
  signal w : unsigned(11 downto 0) := (others => '0');
  signal n : std_logic_vector(3 downto 0) := "0000";
begin
  counter: process (clk)
  begin
    if rising_edge(clk) then
      q <= q + 1;
      n <= a(3 downto 0);
      if q = 2 then
        w <= q + 1;
      end if;
    end if;
  end process;

  clk <= not clk after 5 ns when now < 100 ns;
end;
