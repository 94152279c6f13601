-- Procedures that wait, called from interpreted processes: a clock counted by a loop whose half
-- periods are values of the call and whose last waveform `late` may make non-ascending, a
-- handshake returning through an inout variable, called once per round, and a responder that
-- waits on conditions for ever. A watcher reports the clock's edges.
library ieee;
use ieee.std_logic_1164.all;
entity chain_frames is
  generic (rounds : natural := 300; late : time := 3 ns);
end entity;
architecture a of chain_frames is
  signal clk, req, ack : std_logic := '0';
  procedure counted_clock(signal c : out std_logic; constant period : in time; constant n : in positive;
                          constant tail : in time) is
  begin
    for i in 1 to n loop
      c <= '1';
      wait for period / 2;
      c <= '0';
      wait for period - period / 2;
    end loop;
    c <= '1', '0' after tail;
    wait;
  end procedure;
  procedure handshake(signal rq : out std_logic; signal ak : in std_logic; constant v : in integer;
                      variable got : inout integer) is
  begin
    rq <= '1';
    wait until ak = '1';
    got := got + v;
    rq <= '0';
    wait until ak = '0';
  end procedure;
  procedure responder(signal rq : in std_logic; signal ak : out std_logic; constant delay : in time) is
  begin
    loop
      wait until rq = '1';
      ak <= '1' after delay;
      wait until rq = '0';
      ak <= '0' after delay;
    end loop;
  end procedure;
begin
  counted_clock(clk, 10 ns, rounds, late);
  responder(req, ack, 2 ns);
  master : process
    variable sum : integer := 0;
  begin
    for i in 1 to rounds loop
      handshake(req, ack, i, sum);
      if i mod 100 = 0 then
        report "round " & integer'image(i) & " sum " & integer'image(sum) & " at " & time'image(now);
      end if;
    end loop;
    wait;
  end process;
  watch : process (clk)
    variable edges : natural := 0;
  begin
    if rising_edge(clk) then
      edges := edges + 1;
      if edges mod 100 = 0 then
        report "edges " & integer'image(edges) & " at " & time'image(now);
      end if;
    end if;
  end process;
end architecture;
