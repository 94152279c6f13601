-- One entity in 1,000 instances at once, each with its own generics: they share one compiled
-- process, which reads each instance's values.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity stage is
  generic (K : natural := 1; L : natural := 1);
  port (clk : in std_logic; d : in unsigned(15 downto 0); q : out unsigned(15 downto 0) := (others => '0');
        n : out natural := 0);
end entity;
architecture rtl of stage is
begin
  process (clk)
    variable acc : natural;
  begin
    if rising_edge(clk) then
      acc := 0;
      for i in 1 to L loop
        acc := acc + K;
      end loop;
      q <= d + K;
      n <= acc;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity thousand_instances is
end entity;
architecture a of thousand_instances is
  constant N : positive := 1000;
  type words is array (0 to N) of unsigned(15 downto 0);
  signal w : words := (others => (others => '0'));
  type naturals is array (0 to N - 1) of natural;
  signal counts : naturals;
  signal clk : std_logic := '0';
begin
  g: for i in 0 to N - 1 generate
    signal c : natural;
  begin
    s: entity work.stage generic map (K => i mod 7, L => i mod 4) port map (clk, w(i), w(i + 1), c);
    counts(i) <= c;
  end generate;
  clock: process
    variable sum : natural;
  begin
    for i in 1 to 40 loop
      clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;
    end loop;
    sum := 0;
    for i in counts'range loop
      sum := sum + counts(i);
    end loop;
    report "last " & to_hstring(w(N)) & " at 500 " & to_hstring(w(500)) & " sum " & integer'image(sum);
    wait;
  end process;
end architecture;
