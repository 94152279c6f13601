-- Activations that start in compiled code and leave it at waits of every outcome (on a set, on a
-- set with a timeout, a timeout alone, forever), at two waits of one process in turn, and by
-- `mode` at drives the common integer drive turns down: a value outside the signal's subtype, a
-- negative delay, a transport drive of zero delay.
entity direct_entries is
  generic (mode : natural := 0);
end entity;

architecture a of direct_entries is
  signal tick : integer := 0;
  signal a, b : integer := 0;
  signal small : natural := 0;
  signal t : integer := 0;
begin
  clock: process
  begin
    for k in 1 to 40 loop
      tick <= k;
      wait for 3 ns;
    end loop;
    wait;
  end process;

  -- Two waits in turn: each sync meets a place other than the last one's.
  two: process
    variable n : natural := 0;
  begin
    a <= a + 1 after 1 ns;
    n := (n + 1) mod 100;
    wait on tick;
    b <= b + 2;
    wait on tick for 2 ns;
  end process;

  timed: process
    variable n : natural := 0;
  begin
    n := n + 1;
    if mode = 1 and n = 7 then small <= tick - 100; else small <= n; end if;
    if mode = 2 and n = 9 then t <= n after -3 ns; end if;
    if mode = 3 then t <= transport n; else t <= n after 1 ns; end if;
    if n = 30 then wait; end if;
    wait for 4 ns;
  end process;

  watch: process (tick)
  begin
    if tick mod 8 = 0 then
      report integer'image(a) & " " & integer'image(b) & " " & integer'image(small) & " " &
             integer'image(t);
    end if;
  end process;
end architecture;
