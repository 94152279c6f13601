library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity tb is end entity;
architecture sim of tb is
  signal clk, rst : std_logic := '1';
  signal count : unsigned(3 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns;
  rst <= '0' after 12 ns;
  counter: process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then count <= (others => '0'); else count <= count + 1; end if;
    end if;
  end process;
  check: process
  begin
    wait until count = 3;
    report "count is 3 at " & time'image(now) & ", clk=" & std_logic'image(clk);
    wait on count;
    assert count = 4 report "count is " & integer'image(to_integer(count));
    assert false report "end of test" severity failure;
    wait;
  end process;
end architecture;
