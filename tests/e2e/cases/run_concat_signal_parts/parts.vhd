-- Concatenations of elements and slices of logic array signals, read in place, beside the
-- ones that take the ordinary path (an index out of range, a metavalue for numeric_std).
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity cell is
  port (clk : in std_logic; d : in unsigned(7 downto 0); q : out unsigned(7 downto 0));
end entity;
architecture rtl of cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= (d(6 downto 0) & d(7)) + 1;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity top is end entity;
architecture a of top is
  type words is array (0 to 2) of unsigned(7 downto 0);
  signal w : words := (x"81", x"00", x"00");
  signal clk : std_logic := '0';
  signal up : std_logic_vector(0 to 5) := "110010";
  signal dn : std_logic_vector(5 downto 0) := "0111UX";
  signal r : std_logic_vector(3 downto 0);
begin
  u0: entity work.cell port map (clk => clk, d => w(0), q => w(1));
  u1: entity work.cell port map (clk => clk, d => w(1), q => w(2));
  process
    variable k : integer := 1;
  begin
    clk <= '1'; wait for 1 ns;
    report "w1=" & to_hstring(w(1)) & " w2=" & to_hstring(w(2));
    clk <= '0'; wait for 1 ns;
    clk <= '1'; wait for 1 ns;
    report "w1=" & to_hstring(w(1)) & " w2=" & to_hstring(w(2));
    report "up " & to_string(up(1 to 3) & up(0)) & " " & to_string(up(5) & up(0 to 1) & up(4));
    report "dn " & to_string(dn(1 downto 0) & dn(5 downto 4)) & " " & to_string(std_logic_vector'(dn(k) & dn(k + 2)));
    report "mixed " & to_string(up(0 to 1) & dn(3 downto 2));
    r <= dn(3 downto 2) & up(4 to 5);
    wait for 0 ns;
    report "r " & to_string(r);
    report "meta " & to_string(unsigned(dn(1 downto 0) & dn(3 downto 2)) + 1);
    k := 6;
    report "out " & to_string(std_logic_vector'(dn(k) & up(0)));
    wait;
  end process;
end architecture;
