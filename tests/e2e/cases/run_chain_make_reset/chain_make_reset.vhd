-- A reset made by a waiting procedure: asserted at the first rising edge of a clock that was low
-- (its 'LAST_VALUE), released at the first edge a period later, both after a delay.
library ieee;
use ieee.std_logic_1164.all;
entity chain_make_reset is end entity;
architecture a of chain_make_reset is
  constant resolution : time := 1 ns;
  signal clk, slow : std_logic := '0';
  signal rst : std_logic := '0';
  signal nrst : std_logic := '1';
  signal done : boolean := false;
  procedure make_reset(signal r : out std_logic; constant active : in std_logic; signal c : in std_logic;
                       constant period : in time; constant tpd : in time := 0 ns; constant edge : in std_logic := '1') is
  begin
    wait until c = edge and c'last_value = not edge;
    r <= active after tpd;
    wait for period - resolution;
    wait until c = edge;
    r <= not active after tpd;
    wait;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  -- 'H' is not an edge from '0' for the test above: only '1' after '0'.
  slow <= 'H' after 3 ns, '0' after 9 ns, '1' after 14 ns, '0' after 30 ns, '1' after 41 ns;
  make_reset(rst, '1', clk, 30 ns, 2 ns);
  make_reset(nrst, '0', slow, 20 ns, edge => '1');
  watch: process (rst, nrst)
  begin
    report "rst=" & std_logic'image(rst) & " nrst=" & std_logic'image(nrst);
  end process;
  stop: process
  begin
    wait for 80 ns;
    done <= true;
    wait;
  end process;
end architecture;
