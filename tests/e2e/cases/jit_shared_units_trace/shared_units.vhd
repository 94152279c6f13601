-- Instances of one entity share one compiled process, and the subprograms they call one unit
-- each; a generic that sizes a vector and the loop over it gives its instance a specialization.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
package mixer is
  function mix(a : unsigned; b : natural) return unsigned;
end package;
package body mixer is
  function mix(a : unsigned; b : natural) return unsigned is
    variable r : unsigned(a'range) := a;
  begin
    for i in 0 to 2 loop
      r := r xor (a rol (i + 1));
    end loop;
    return r + b;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
use work.mixer.all;
entity cell is
  generic (K : natural := 1);
  port (clk : in std_logic; d : in unsigned(15 downto 0); q : out unsigned(15 downto 0) := (others => '0'));
end entity;
architecture rtl of cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= mix(d + K, K);
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity summer is
  generic (W : positive := 4);
  port (clk : in std_logic; d : in unsigned(W - 1 downto 0); q : out natural := 0);
end entity;
architecture rtl of summer is
begin
  process (clk)
    variable v : unsigned(W - 1 downto 0);
    variable n : natural;
  begin
    if rising_edge(clk) then
      v := d;
      n := 0;
      for i in 0 to W - 1 loop
        if v(i) = '1' then n := n + 1; end if;
      end loop;
      q <= n;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity shared_units is
end entity;
architecture a of shared_units is
  constant N : positive := 64;
  type words is array (0 to N) of unsigned(15 downto 0);
  signal w : words := (others => (others => '0'));
  signal clk : std_logic := '0';
  signal c4, c12 : natural;
begin
  g: for i in 0 to N - 1 generate
    c: entity work.cell generic map (K => i mod 5) port map (clk => clk, d => w(i), q => w(i + 1));
  end generate;
  s4: entity work.summer generic map (W => 4) port map (clk, w(N)(3 downto 0), c4);
  s12: entity work.summer generic map (W => 12) port map (clk, w(N)(11 downto 0), c12);
  clock: process
  begin
    for i in 1 to 200 loop
      clk <= '1'; wait for 5 ns; clk <= '0'; wait for 5 ns;
    end loop;
    report "last " & to_hstring(w(N)) & " ones " & integer'image(c4) & " " & integer'image(c12);
    wait;
  end process;
end architecture;
