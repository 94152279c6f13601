-- A clock with a REAL duty cycle and a reset, a counter that mixes a checksum at each rising
-- edge and reports every `every` cycles, and a walker that waits inside a for loop and a while
-- loop, all concurrent procedure calls: each is called once and loops for ever with waits inside.
library ieee;
use ieee.std_logic_1164.all;
entity resumed_calls is
  generic (cycles : natural := 400; every : natural := 100);
end entity;
architecture a of resumed_calls is
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal count : natural := 0;
  signal sum : integer := 0;
  signal walked : integer := 0;
  procedure make_clock(signal c : out std_logic; signal r : out std_logic; constant period : in time;
                       constant duty : in real; constant reset_cycles : in natural) is
    constant high : time := period * duty;
    variable n : natural := 0;
  begin
    r <= '1';
    loop
      c <= '1';
      wait for high;
      c <= '0';
      wait for period - high;
      n := n + 1;
      if n = reset_cycles then
        r <= '0';
      end if;
    end loop;
  end procedure;
  procedure count_edges(signal c : in std_logic; signal r : in std_logic; signal q : out natural;
                        signal s : out integer; constant n : in natural; constant last : in natural) is
    variable k : natural := 0;
    variable acc : integer := 1;
  begin
    loop
      wait until rising_edge(c);
      if r = '1' then
        k := 0;
        acc := 1;
      else
        k := k + 1;
        for i in 1 to 6 loop
          acc := (acc * 31 + k * i) mod 65521;
        end loop;
        if k mod n = 0 then
          report "cycle " & integer'image(k) & " sum " & integer'image(acc);
        end if;
        if k = last then
          report "done, walked " & integer'image(walked);
          std.env.stop;
        end if;
      end if;
      q <= k;
      s <= acc;
    end loop;
  end procedure;
  procedure walk(signal c : in std_logic; signal o : out integer; constant n : in positive) is
    variable acc : integer := 0;
    variable j : natural;
  begin
    loop
      for i in n downto 1 loop
        wait until rising_edge(c) for 25 ns;
        for m in 1 to 8 loop
          acc := (acc * 7 + i * m) mod 9973;
        end loop;
        o <= acc;
      end loop;
      j := 3;
      while j > 0 loop
        wait until falling_edge(c);
        acc := acc + j;
        j := j - 1;
      end loop;
      if acc mod 13 = 0 then
        report "walked " & integer'image(acc);
      end if;
    end loop;
  end procedure;
begin
  make_clock(clk, rst, 10 ns, 0.4, 3);
  walk(clk, walked, 7);
  count_edges(clk, rst, count, sum, every, cycles);
end architecture;
