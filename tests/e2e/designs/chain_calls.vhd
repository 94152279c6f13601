-- Processes calling procedures that wait: a pulse model waiting n edges and a marker with a
-- byte-array local that two processes are suspended in at once take the procedures' chain
-- forms; a counter, a sampler and a handshake with waits on a condition alone, a timeout and
-- both, whose code may fail after a wait, keep the frame-keeping form.
library ieee;
use ieee.std_logic_1164.all;
entity chain_calls is end entity;
architecture a of chain_calls is
  signal clk : std_logic := '0';
  signal s1, s2 : std_logic := '0';
  signal d1, d2 : std_logic := '0';
  signal req, ack : std_logic := '0';
  signal level : integer := 0;
  signal done : boolean := false;
  procedure pulse(signal s : out std_logic; n : natural) is
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    s <= '1';
    wait until rising_edge(clk);
    s <= '0';
  end procedure;
  procedure count(n : natural; total : inout integer) is
    variable k : integer := 0;
  begin
    while k < n loop
      wait on clk;
      k := k + 1;
    end loop;
    total := total + k;
  end procedure;
  -- Samples d at n rising edges into a byte-array local, then gives its value.
  procedure shift_in(signal d : in std_logic; n : natural; result : out integer) is
    variable buf : std_logic_vector(0 to 7);
    variable acc : integer := 0;
  begin
    for i in 0 to 7 loop
      buf(i) := '0';
    end loop;
    for i in 0 to n - 1 loop
      wait until rising_edge(clk);
      buf(i) := d;
    end loop;
    for i in 0 to 7 loop
      acc := acc * 2;
      if buf(i) = '1' then
        acc := acc + 1;
      end if;
    end loop;
    result := acc;
  end procedure;
  procedure mark4(which : natural; code : out integer) is
    variable buf : std_logic_vector(0 to 3);
  begin
    buf := "0000";
    wait until rising_edge(clk);
    if which = 1 then
      buf(0) := '1';
    else
      buf(3) := '1';
    end if;
    wait until rising_edge(clk);
    if which = 1 then
      buf(2) := '1';
    else
      buf(1) := '1';
    end if;
    wait until rising_edge(clk);
    if buf = "1010" then
      code := 10;
    elsif buf = "0101" then
      code := 5;
    else
      code := 0;
    end if;
  end procedure;
  procedure handshake(signal r : out std_logic; signal a : in std_logic; spent : out integer) is
    variable t0 : time;
  begin
    t0 := now;
    r <= '1' after 1 ns;
    wait until a = '1';
    r <= '0';
    wait until a = '0' for 30 ns;
    wait on clk until clk = '1' for 100 ns;
    wait for 2 ns;
    spent := (now - t0) / 1 ns;
  end procedure;
  procedure bump(signal l : inout integer; by : integer) is
  begin
    wait for 3 ns;
    l <= l + by;
    wait for 0 ns;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  d1 <= '1' after 12 ns, '0' after 32 ns, '1' after 52 ns;
  d2 <= '1' after 22 ns, '0' after 42 ns, '1' after 72 ns, '0' after 92 ns;
  pa: process
    variable t : integer := 0;
  begin
    for j in 1 to 4 loop
      pulse(s1, j);
      count(3, t);
      report "pa " & integer'image(j) & " t=" & integer'image(t);
    end loop;
    wait;
  end process;
  pb: process
  begin
    for j in 1 to 3 loop
      pulse(s2, 2);
      report "pb " & integer'image(j);
    end loop;
    wait;
  end process;
  watch: process (s1, s2)
  begin
    report "s1=" & std_logic'image(s1) & " s2=" & std_logic'image(s2);
  end process;
  r1: process
    variable v : integer;
  begin
    for j in 1 to 3 loop
      shift_in(d1, 8, v);
      report "r1 " & integer'image(j) & " " & integer'image(v);
    end loop;
    wait;
  end process;
  r2: process
    variable v : integer;
  begin
    wait for 15 ns;
    for j in 1 to 4 loop
      shift_in(d2, 5, v);
      report "r2 " & integer'image(j) & " " & integer'image(v);
    end loop;
    wait;
  end process;
  m1: process
    variable v : integer;
  begin
    for j in 1 to 3 loop
      mark4(1, v);
      report "m1 " & integer'image(j) & " " & integer'image(v);
    end loop;
    wait;
  end process;
  m2: process
    variable v : integer;
  begin
    wait for 10 ns;
    for j in 1 to 3 loop
      mark4(2, v);
      report "m2 " & integer'image(j) & " " & integer'image(v);
    end loop;
    wait;
  end process;
  responder: process
  begin
    wait until req = '1';
    wait for 7 ns;
    ack <= '1';
    wait until req = '0';
    wait for 2 ns;
    ack <= '0';
  end process;
  hs: process
    variable s : integer;
  begin
    for j in 1 to 3 loop
      handshake(req, ack, s);
      report "hs " & integer'image(j) & " spent " & integer'image(s);
    end loop;
    for j in 1 to 5 loop
      bump(level, j);
      report "level " & integer'image(level);
    end loop;
    wait for 100 ns;
    done <= true;
    wait;
  end process;
end architecture;
