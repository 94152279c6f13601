library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity adder is
  generic (WIDTH : positive := 4);
  port (a, b : in unsigned(WIDTH - 1 downto 0); s : out unsigned(WIDTH - 1 downto 0));
end entity;
architecture rtl of adder is begin s <= a + b; end architecture;
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity top is generic (N : natural := 2); end entity;
architecture sim of top is
  type vec is array (natural range <>) of unsigned(7 downto 0);
  signal x, y : vec(0 to N - 1) := (others => (others => '0'));
begin
  g: for i in 0 to N - 1 generate
    u: entity work.adder generic map (WIDTH => 8)
      port map (a => x(i), b => to_unsigned(i, 8), s => y(i));
  end generate;
  stim: process
  begin
    for i in 0 to N - 1 loop x(i) <= to_unsigned(10 * (i + 1), 8); end loop;
    wait for 1 ns;
    for i in 0 to N - 1 loop
      report "y(" & integer'image(i) & ") = " & integer'image(to_integer(y(i)));
    end loop;
    wait;
  end process;
end architecture;
