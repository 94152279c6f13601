-- Procedures whose delays and timeouts are arithmetic of their constant parameters (a reset
-- after a period less 1 ns, bits of half a period, a last drive a quarter period and 1 ns
-- later): computed once when the call starts, before any wait or drive.
library ieee;
use ieee.std_logic_1164.all;
entity chain_entry_values is end entity;
architecture a of chain_entry_values is
  signal clk : std_logic := '0';
  signal rst, o : std_logic := '0';
  signal done : boolean := false;
  procedure reset(signal r : out std_logic; signal c : in std_logic; constant period : in time; constant tpd : in time := 0 ns) is
  begin
    wait until rising_edge(c);
    r <= '1' after tpd;
    wait for period - 1 ns;
    wait until c = '1';
    r <= '0' after tpd;
  end procedure;
  procedure bits(signal x : out std_logic; constant period : in time; n : natural) is
  begin
    for i in 1 to n loop
      x <= '1', '0' after period / 2;
      wait for period;
    end loop;
    x <= 'Z' after period / 4 + 1 ns;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  r1: reset(rst, clk, 20 ns, 2 ns);
  p: process
  begin
    bits(o, 8 ns, 3);
    bits(o, 6 ns, 2);
    wait for 30 ns;
    done <= true;
    wait;
  end process;
  w: process (rst, o)
  begin
    report "rst=" & std_logic'image(rst) & " o=" & std_logic'image(o);
  end process;
end architecture;
