-- Whole record ports over part of their actual, driven in the frame form: a chain of stages
-- each copying its input record port to its output (both elements of one array signal), an
-- output driven from a record signal of the stage and from an element at a run-time index,
-- with inertial and transport delays. The units are shared by the instances.
library ieee;
use ieee.std_logic_1164.all;

package chain_types is
  type bus_t is record
    valid : std_logic;
    data  : std_logic_vector(7 downto 0);
    tag   : std_logic_vector(0 to 2);
  end record;
  type bus_array is array (natural range <>) of bus_t;
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.chain_types.all;

entity stage is
  generic (slow : boolean := false);
  port (clk : in std_logic; i : in bus_t; o : out bus_t; spare : out bus_t);
end entity;

architecture a of stage is
  signal held : bus_t := ('0', x"00", "000");
  signal table : bus_array(0 to 3) := (others => ('0', x"00", "000"));
begin
  p : process (clk)
    variable k : natural := 0;
  begin
    if rising_edge(clk) then
      if slow then
        o <= transport i after 2 ns;
      else
        o <= i;
      end if;
      held <= i;
      table(k) <= i;
      spare <= table(3 - k) after 1 ns;
      k := (k + 1) mod 4;
    end if;
    if falling_edge(clk) then
      spare <= held;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.chain_types.all;

entity chain is
end entity;

architecture a of chain is
  signal clk : std_logic := '0';
  signal lanes : bus_array(0 to 4) := (others => ('0', x"00", "000"));
  signal spares : bus_array(3 downto 0) := (others => ('0', x"00", "000"));
  signal count : natural := 0;
begin
  clk <= not clk after 5 ns when now < 160 ns;

  src : process (clk)
  begin
    if rising_edge(clk) then
      count <= count + 1;
      lanes(0) <= (valid => '1', data => std_logic_vector(to_unsigned(count * 37 mod 256, 8)), tag => "1Z0");
    end if;
  end process;

  g : for n in 0 to 3 generate
    u : entity work.stage generic map (slow => n = 2) port map (clk, lanes(n), lanes(n + 1), spares(n));
  end generate;

  mon : process (clk)
  begin
    if rising_edge(clk) then
      report to_string(lanes(4).valid) & " " & to_string(lanes(4).data) & " " & to_string(lanes(4).tag) & " | " &
             to_string(spares(0).data) & " " & to_string(spares(3).data) & " " & to_string(spares(2).tag);
    end if;
  end process;
end architecture;
