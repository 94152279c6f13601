-- Clocked registers, a combinational chain and a counter, each a process with a sensitivity
-- list and a straight body, and a ring of processes that end their bodies waiting on signals,
-- beside ones that sometimes call a procedure or report; a stop ends the run from another
-- process.
library ieee;
use ieee.std_logic_1164.all;

entity native_activation is
end entity;

architecture a of native_activation is
  signal clk : std_logic := '0';
  signal q0, q1, q2, q3 : std_logic := '0';
  signal c0, c1, c2 : std_logic := '0';
  signal count, seen : integer := 0;
  signal calls : natural := 0;
  signal v : std_logic_vector(3 downto 0) := "0001";
  signal r0, r1, r2 : integer := 0;
  procedure bump(signal s : inout natural) is
  begin
    s <= s + 1;
  end procedure;
begin
  clk <= not clk after 5 ns;

  -- A ring register of four flip-flops; each counts its edges in a variable.
  ff0: process (clk)
    variable n : natural := 0;
  begin
    if rising_edge(clk) then q0 <= not q3; n := (n + 1) mod 1000; end if;
  end process;
  ff1: process (clk)
    variable n : natural := 0;
  begin
    if rising_edge(clk) then q1 <= q0; n := (n + 1) mod 1000; end if;
  end process;
  ff2: process (clk)
    variable n : natural := 0;
  begin
    if falling_edge(clk) then q2 <= q1; n := (n + 1) mod 1000; end if;
  end process;
  ff3: process (clk)
    variable n : natural := 0;
  begin
    if rising_edge(clk) then q3 <= q2; n := (n + 1) mod 1000; end if;
  end process;

  -- A combinational chain: each stage wakes on the one before it.
  chain0: process (q1, q2)
  begin
    c0 <= q1 xor q2;
  end process;
  chain1: process (c0)
  begin
    c1 <= not c0;
  end process;
  chain2: process (c1, q3)
  begin
    c2 <= c1 and q3;
  end process;

  -- An integer counter and a rotating vector.
  counter: process (clk)
    variable k : integer := 0;
  begin
    if rising_edge(clk) then
      k := k + 3;
      if k > 40 then k := k - 41; end if;
      count <= k;
      v <= v(2 downto 0) & v(3);
    end if;
  end process;

  -- A ring of three stages, each waiting on its input at the end of its body; the last also
  -- wakes on the register's last flip-flop.
  ring0: process
    variable n : natural := 0;
  begin
    r0 <= (r2 + 1) mod 16 after 4 ns;
    n := (n + 1) mod 1000;
    wait on r2;
  end process;
  ring1: process
  begin
    r1 <= r0 after 4 ns;
    wait on r0;
  end process;
  ring2: process
  begin
    r2 <= r1 after 4 ns;
    wait on r1, q3;
  end process;

  -- Sometimes a procedure call, sometimes a report.
  sometimes: process (clk)
  begin
    if rising_edge(clk) then
      if count mod 7 = 0 then bump(calls); end if;
      if count = 13 then
        report "count 13 with q " & std_logic'image(q0) & std_logic'image(q1) & " calls " & natural'image(calls);
      end if;
    end if;
  end process;

  -- Follows the counter on the other edge.
  follower: process (clk)
  begin
    if falling_edge(clk) then seen <= count; end if;
  end process;

  finish: process
  begin
    wait for 1503 ns;
    report "stopping with count " & integer'image(count) & " seen " & integer'image(seen) & " c2 " &
      std_logic'image(c2) & " calls " & natural'image(calls);
    std.env.stop;
    wait;
  end process;
end architecture;
