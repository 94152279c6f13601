-- Instances of one entity that differ only in a generic (an addend, a loop bound), in a port's
-- width, or in an architecture constant that follows from a generic: the code they share reads
-- each instance's own values.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity cell is
  generic (K : natural := 1; L : natural := 3; W : positive := 8; S : boolean := false);
  port (clk : in std_logic; d : in unsigned(W - 1 downto 0); q : out unsigned(W - 1 downto 0) := (others => '0');
        n : out integer := 0);
end entity;
architecture rtl of cell is
  constant C : integer := K * 3 + L;
begin
  process (clk)
    variable acc : integer;
  begin
    if rising_edge(clk) then
      acc := 0;
      for i in 1 to L loop
        acc := acc + C + K;
      end loop;
      if S then
        q <= (d + K) rol 1;
      else
        q <= d + K;
      end if;
      n <= acc;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity instances_differ is
end entity;
architecture a of instances_differ is
  signal clk : std_logic := '0';
  signal a8, b8, c8, d8 : unsigned(7 downto 0) := (others => '0');
  signal a16, b16 : unsigned(15 downto 0) := (others => '0');
  signal a3, b3 : unsigned(2 downto 0) := (others => '0');
  signal n1, n2, n3, n4, n5, n6, n7 : integer;
begin
  i1: entity work.cell generic map (K => 1) port map (clk, a8, b8, n1);
  i2: entity work.cell generic map (K => 6) port map (clk, b8, c8, n2);
  i3: entity work.cell generic map (K => 1, L => 7) port map (clk, c8, d8, n3);
  i4: entity work.cell generic map (K => 1, L => 0) port map (clk, d8, a8, n4);
  i5: entity work.cell generic map (K => 3, W => 16) port map (clk, a16, b16, n5);
  i6: entity work.cell generic map (K => 5, W => 16, S => true) port map (clk, b16, a16, n6);
  i7: entity work.cell generic map (K => 2, W => 3, S => true) port map (clk, a3, b3, n7);
  a3 <= b3;
  clock: process
  begin
    for i in 1 to 300 loop
      clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;
      if i mod 100 = 0 then
        report to_hstring(a8) & " " & to_hstring(b8) & " " & to_hstring(c8) & " " & to_hstring(d8) & " " &
               to_hstring(a16) & " " & to_hstring(b16) & " " & to_hstring(b3);
      end if;
    end loop;
    report integer'image(n1) & " " & integer'image(n2) & " " & integer'image(n3) & " " & integer'image(n4) & " " &
           integer'image(n5) & " " & integer'image(n6) & " " & integer'image(n7);
    wait;
  end process;
end architecture;
