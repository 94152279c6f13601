-- Byte-array drives that read ports over parts of their actuals: stages chained through an
-- array signal and through slices of one vector, clocked.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity stage is
  port (clk : in std_logic; d : in unsigned(3 downto 0); q : out unsigned(3 downto 0) := "0000");
end;
architecture rtl of stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= d + 3;
    end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity window is end;
architecture a of window is
  type words is array (0 to 3) of unsigned(3 downto 0);
  signal w : words := (others => "0000");
  signal v : unsigned(11 downto 0) := x"000";
  signal clk : std_logic := '0';
begin
  g: for i in 0 to 2 generate
    s: entity work.stage port map (clk => clk, d => w(i), q => w(i + 1));
  end generate;
  s0: entity work.stage port map (clk => clk, d => v(3 downto 0), q => v(7 downto 4));
  s1: entity work.stage port map (clk => clk, d => v(7 downto 4), q => v(11 downto 8));

  stim: process
  begin
    for i in 1 to 7 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      w(0) <= w(0) + 5;
      v(3 downto 0) <= v(3 downto 0) xor "0110";
      wait for 5 ns;
    end loop;
    report "w3=" & to_string(w(3)) & " v=" & to_string(v);
    wait;
  end process;
end;
