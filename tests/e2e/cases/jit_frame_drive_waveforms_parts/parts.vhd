-- Waveforms of several elements on parts: a slice whose first element has no delay, an element
-- at an index computed at run time, and a port over part of its actual.
library ieee;
use ieee.std_logic_1164.all;
entity sub is port (o : out std_logic_vector(3 downto 0); clk : in std_logic); end;
architecture a of sub is
begin
  process (clk) begin
    if rising_edge(clk) then
      o <= "1010", "0101" after 1 ns, "1111" after 3 ns;
    end if;
  end process;
end;
library ieee;
use ieee.std_logic_1164.all;
entity parts is end;
architecture a of parts is
  signal v : std_logic_vector(7 downto 0) := (others => '0');
  signal clk : std_logic := '0';
begin
  u: entity work.sub port map (o => v(7 downto 4), clk => clk);
  p: process
  begin
    for i in 0 to 5 loop
      v(3 downto 0) <= "1100", "0011" after 1 ns, "1001" after 2 ns;
      v(i mod 4) <= '1', 'Z' after 1 ns;
      clk <= '1', '0' after 2 ns;
      wait for 2500 ps;
      report to_string(v);
    end loop;
    wait;
  end process;
end;
