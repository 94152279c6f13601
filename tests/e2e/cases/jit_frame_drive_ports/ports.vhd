-- Compiled drives of out ports that lie over parts of their actuals: a std_logic element and a
-- two-element slice per instance, each instance's window its own, at once and later.
library ieee;
use ieee.std_logic_1164.all;
entity cell is
  port (clk : in std_logic; d : in std_logic; q : out std_logic; qv : out std_logic_vector(1 downto 0));
end;
architecture a of cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= d;
      qv <= (others => d);
      qv <= "10" after 3 ns;
    end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all;
entity ports is end;
architecture a of ports is
  signal clk : std_logic := '0';
  signal chain : std_logic_vector(0 to 4) := "1UUUU";
  signal wide : std_logic_vector(7 downto 0) := (others => 'U');
begin
  g: for i in 0 to 3 generate
    c: entity work.cell port map (clk => clk, d => chain(i), q => chain(i + 1), qv => wide(2 * i + 1 downto 2 * i));
  end generate;
  process
  begin
    for i in 1 to 6 loop
      clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;
    end loop;
    wait;
  end process;
  process (chain, wide)
  begin
    report to_string(chain) & " " & to_string(wide);
  end process;
end;
