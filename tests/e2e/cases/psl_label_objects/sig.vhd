-- A label's 'signal and 'event read in the same cycle as the directive sets them: a2 fails at
-- a1's failing tick, c2 hits at c1's hit.
library ieee;
use ieee.std_logic_1164.all;
entity pslt is end entity;
architecture a of pslt is
  signal clk, req, ack : std_logic := '0';
  -- psl default clock is rising_edge(clk);
begin
  clk <= not clk after 5 ns;
  -- psl a1: assert always (req -> next ack);
  -- psl c1: cover {req; ack} report "handshake";
  -- psl a2: assert always a1'signal;
  -- psl c2: cover {c1'event} report "c1 hit";
  stim: process
  begin
    req <= '1'; wait until rising_edge(clk);
    req <= '0'; ack <= '1'; wait until rising_edge(clk);
    ack <= '0'; req <= '1'; wait until rising_edge(clk);
    req <= '0'; wait;
  end process;
end architecture;
