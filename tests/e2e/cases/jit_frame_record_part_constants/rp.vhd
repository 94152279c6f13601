-- Parts of record signals and ports at places given by package constants compile in code that
-- generate instances share (reads of a port field's slice into an element at a generate index)
-- and in a process (a field's slice into a variable, a variable into a field's slice).
library ieee;
use ieee.std_logic_1164.all;
use work.p.all;

entity sub is
  port (clk : in std_ulogic; ctrl_i : in ctrl_t; o : out std_ulogic_vector(width_c - 1 downto 0));
end entity;

architecture a of sub is
  type ev_t is array (3 to 6) of std_ulogic_vector(width_c - 1 downto 0);
  signal ev : ev_t;
  signal acc : ctrl_t := ('0', (others => '0'), '0', 0);
begin
  g : for i in 3 to 6 generate
    r : process (clk)
    begin
      if rising_edge(clk) then
        ev(i) <= ctrl_i.wdata(width_c - 1 downto 0);
      end if;
    end process;
  end generate;

  w : process (clk)
    variable v : std_ulogic_vector(3 downto 0);
  begin
    if rising_edge(clk) then
      v := ctrl_i.wdata(base_c + 3 downto base_c);
      acc.wdata(base_c + 7 downto base_c + 4) <= v;
    end if;
  end process;
  o <= ev(4) xor acc.wdata(width_c - 1 downto 0);
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.p.all;

entity top is
end entity;

architecture a of top is
  signal clk : std_ulogic := '0';
  signal c : ctrl_t := ('0', x"0000_0013", '1', 5);
  signal o : std_ulogic_vector(width_c - 1 downto 0);
begin
  clk <= not clk after 5 ns when now < 60 ns;
  c.wdata <= x"00AB_CDEF" after 12 ns, x"F0F0_3C3C" after 32 ns;
  u : entity work.sub port map (clk, c, o);
  process (o)
  begin
    report to_string(o);
  end process;
end architecture;
