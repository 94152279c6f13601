library ieee;
use ieee.std_logic_1164.all;
use std.env.all;
entity pslt is end entity;
architecture a of pslt is
  signal clk, req, ack : std_logic := '0';
  -- psl default clock is rising_edge(clk);
begin
  clk <= not clk after 5 ns;
  -- psl a1: assert always (req -> next ack);
  -- psl c1: cover {req; ack} report "handshake";
  stim: process
  begin
    req <= '1'; wait until rising_edge(clk);
    req <= '0'; ack <= '1'; wait until rising_edge(clk);
    ack <= '0'; req <= '1'; wait until rising_edge(clk);
    req <= '0'; wait;
  end process;
  check: process
  begin
    wait for 40 ns;
    report "failed " & boolean'image(PslAssertFailed) & ", covered " & boolean'image(PslIsCovered);
    report "asserts covered " & boolean'image(PslIsAssertCovered) & ", cover assert " & boolean'image(GetPslCoverAssert);
    SetPslCoverAssert(true);
    report "asserts covered " & boolean'image(PslIsAssertCovered) & ", cover assert " & boolean'image(GetPslCoverAssert) & ", covered " & boolean'image(PslIsCovered);
    ClearPslState;
    report "failed " & boolean'image(PslAssertFailed) & ", covered " & boolean'image(PslIsCovered);
    report "asserts covered " & boolean'image(PslIsAssertCovered) & ", cover assert " & boolean'image(GetPslCoverAssert);
    wait;
  end process;
end architecture;
