-- Processes whose own waits have edge triggers call procedures that wait on other things, and
-- the reverse: every wake-up must be the one of the wait being waited.
library ieee;
use ieee.std_logic_1164.all;

entity proc_triggers is
end entity;

architecture sim of proc_triggers is
  signal clk : std_logic := '0';
  signal d : std_logic := '0';
  signal n : integer := 0;
  signal stop : boolean := false;
  signal q : std_logic := '0';

  procedure on_sig(signal s : in std_logic) is
  begin
    wait on s;
  end procedure;

  procedure until_high(signal s : in std_logic) is
  begin
    wait until s = '1';
  end procedure;

  procedure on_global is
  begin
    wait on d;
  end procedure;

  procedure fall_of(signal c : in std_logic) is
  begin
    wait until falling_edge(c);
  end procedure;

  procedure fall_global is
  begin
    wait until falling_edge(clk);
  end procedure;

  procedure rise_or_timeout(signal c : in std_logic; t : time) is
  begin
    wait until rising_edge(c) for t;
  end procedure;

  procedure on_int(signal v : in integer) is
  begin
    wait on v;
  end procedure;

  procedure on_until_rise(signal s : in std_logic; signal c : in std_logic) is
  begin
    wait on s until rising_edge(c);
  end procedure;

  procedure levels(signal x : in std_logic) is
  begin
    for v in std_ulogic range '0' to '1' loop
      wait until x = v;
      report "l " & std_ulogic'image(v) & " x=" & std_ulogic'image(x);
    end loop;
  end procedure;

  procedure fall_report(signal c : in std_logic; signal s : in std_logic) is
  begin
    wait until falling_edge(c);
    report "e fall, s=" & std_logic'image(s);
  end procedure;

  procedure two_steps(signal s : in std_logic; signal c : in std_logic) is
  begin
    on_sig(s);
    wait until rising_edge(c);
  end procedure;
begin
  clk <= not clk after 5 ns when not stop;

  stim : process
  begin
    wait for 2 ns;
    for i in 1 to 12 loop
      d <= not d;
      wait for 7 ns;
      n <= n + 1;
      wait for 6 ns;
    end loop;
    wait for 30 ns;
    stop <= true;
    wait;
  end process;

  -- Own waits on the rising edge, the procedures' on other things.
  edge_first : process
  begin
    for i in 1 to 3 loop
      wait until rising_edge(clk);
      report "a" & integer'image(i) & " rise";
      on_sig(d);
      report "a" & integer'image(i) & " on d=" & std_logic'image(d);
      until_high(d);
      report "a" & integer'image(i) & " d high";
      wait until rising_edge(clk);
      on_global;
      report "a" & integer'image(i) & " on global d";
      wait until rising_edge(clk);
      wait for 1 ns;
      wait until rising_edge(clk);
      fall_of(clk);
      report "a" & integer'image(i) & " fall of clk";
      wait until rising_edge(clk);
      fall_global;
      report "a" & integer'image(i) & " fall of global clk";
      wait until rising_edge(clk);
      rise_or_timeout(clk, 3 ns);
      report "a" & integer'image(i) & " timeout";
      wait until rising_edge(clk);
      on_int(n);
      report "a" & integer'image(i) & " on n=" & integer'image(n);
      wait until falling_edge(clk);
      two_steps(d, clk);
      report "a" & integer'image(i) & " two steps";
    end loop;
    wait;
  end process;

  -- Procedures' waits on edges, the process's own on other things.
  edge_after : process
  begin
    for i in 1 to 4 loop
      wait on d;
      report "b" & integer'image(i) & " on d";
      fall_of(clk);
      report "b" & integer'image(i) & " fall";
      wait until d = '1';
      report "b" & integer'image(i) & " d high";
      rise_or_timeout(clk, 20 ns);
      report "b" & integer'image(i) & " rise";
      wait for 2 ns;
      report "b" & integer'image(i) & " for";
      fall_global;
      wait on n;
      report "b" & integer'image(i) & " on n";
    end loop;
    wait;
  end process;

  -- A process waiting only in procedures, mixing edges and events.
  only_calls : process
  begin
    for i in 1 to 5 loop
      fall_of(clk);
      on_sig(d);
      report "c" & integer'image(i) & " on d";
      rise_or_timeout(clk, 100 ns);
      until_high(d);
      report "c" & integer'image(i) & " d high";
    end loop;
    wait;
  end process;

  -- A concurrent call of a procedure that waits, then waits on its signal parameters.
  fall_report(clk, q);

  q <= '1' after 5 ns, '0' after 12 ns, '1' after 25 ns, '0' after 33 ns, '1' after 45 ns,
       '0' after 47 ns, 'H' after 52 ns, '0' after 54 ns, '1' after 56 ns, '0' after 58 ns,
       '1' after 65 ns, '0' after 72 ns, '1' after 74 ns, 'H' after 76 ns, '0' after 78 ns,
       '1' after 80 ns, '0' after 82 ns, '1' after 84 ns;

  -- A wait with both a set and an edge, in the process and in a procedure.
  set_and_edge : process
  begin
    for i in 1 to 2 loop
      wait on q until rising_edge(clk);
      report "d" & integer'image(i) & " own q=" & std_logic'image(q);
      on_sig(q);
      report "d" & integer'image(i) & " on q=" & std_logic'image(q);
      on_until_rise(q, clk);
      report "d" & integer'image(i) & " proc q=" & std_logic'image(q);
    end loop;
    levels(q);
    levels(q);
    wait;
  end process;
end architecture;
