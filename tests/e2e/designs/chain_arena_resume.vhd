-- A clock procedure called from an interpreted process, its chain holding a byte of its own,
-- resumed each period after a compiled process suspended two calls deep with a byte array of
-- its callee's: the clock's bytes must come back at their place with the counter's above them.
library ieee;
use ieee.std_logic_1164.all;
package arena_pkg is
  procedure make_clock(signal c : inout std_logic; constant period : in time; constant active : in std_logic := '1');
  procedure count_ones(signal c : in std_logic; signal d : in std_logic; constant n : in natural;
                       variable ones : inout integer);
  procedure count_rounds(signal c : in std_logic; signal d : in std_logic; variable ones : inout integer);
end package;
package body arena_pkg is
  procedure make_clock(signal c : inout std_logic; constant period : in time; constant active : in std_logic := '1') is
    constant idle : std_logic := not active;
  begin
    c <= idle;
    loop
      c <= active, idle after period / 2;
      wait for period;
    end loop;
  end procedure;
  procedure count_ones(signal c : in std_logic; signal d : in std_logic; constant n : in natural;
                       variable ones : inout integer) is
    variable seen : std_logic_vector(0 to 63) := (others => '0');
  begin
    for i in 0 to n - 1 loop
      wait until rising_edge(c);
      seen(i mod 64) := d;
      if seen(i mod 64) = '1' then
        ones := ones + 1;
      end if;
    end loop;
  end procedure;
  procedure count_rounds(signal c : in std_logic; signal d : in std_logic; variable ones : inout integer) is
  begin
    count_ones(c, d, 25, ones);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.arena_pkg.all;
entity chain_arena_resume is
end entity;
architecture a of chain_arena_resume is
  signal clk, d : std_logic := '0';
begin
  make_clock(clk, 10 ns);
  d <= '1' after 33 ns, '0' after 120 ns, '1' after 400 ns;
  counter : process
    variable ones : integer := 0;
  begin
    for r in 1 to 4 loop
      count_rounds(clk, d, ones);
      report "round " & integer'image(r) & " ones " & integer'image(ones) & " at " & time'image(now);
    end loop;
    std.env.finish;
  end process;
end architecture;
