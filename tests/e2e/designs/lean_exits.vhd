-- Processes whose activations start in compiled code and end in every way: a register of
-- flip-flops on a clock (the body's end of a process with a sensitivity list), a ring of
-- stages that wait on their input (plain waits), a process counting edges with `wait until`,
-- and by `mode` a report handed over, a failing assertion, a range error at a body's end or a
-- stop. `p` reports what they hold at each falling edge.
library ieee;
use ieee.std_logic_1164.all;

entity lean_exits is
  generic (mode : natural := 0);
end entity;

architecture a of lean_exits is
  signal clk : std_logic := '0';
  signal q0, q1, q2 : std_logic := '0';
  signal s0 : integer := 1;
  signal s1, s2 : integer := 0;
  signal hits : integer := 0;
begin
  clk <= not clk after 5 ns;

  f0: process (clk)
    variable n : natural := 0;
  begin
    if rising_edge(clk) then
      q0 <= not q2;
      n := (n + 1) mod 1000;
      if mode = 1 and n mod 4 = 0 then report "f0 " & integer'image(n); end if;
      if mode = 3 and n = 9 then n := n - 10; end if;
      if mode = 4 and n = 13 then std.env.stop; end if;
    end if;
  end process;
  f1: process (clk) begin if rising_edge(clk) then q1 <= q0; end if; end process;
  f2: process (clk) begin if rising_edge(clk) then q2 <= q1; end if; end process;

  r0: process
    variable n : natural := 0;
  begin
    s0 <= (s2 + 1) mod 1000 after 1 ns;
    n := (n + 1) mod 1000;
    if mode = 1 and n mod 7 = 0 then report "r0 " & integer'image(n); end if;
    wait on s2;
  end process;
  r1: process begin s1 <= s0 + 1 after 2 ns; wait on s0; end process;
  r2: process begin s2 <= s1 after 1 ns; wait on s1; end process;

  w: process
    variable k : integer := 0;
  begin
    wait until clk = '1';
    k := k + 1;
    hits <= k;
    assert mode /= 2 or k < 12 report "k reached " & integer'image(k) severity failure;
  end process;

  p: process (clk)
  begin
    if falling_edge(clk) then
      report std_logic'image(q0) & std_logic'image(q1) & std_logic'image(q2) & " " &
             integer'image(s0) & " " & integer'image(hits);
    end if;
  end process;
end architecture;
