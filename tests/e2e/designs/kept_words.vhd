-- Procedures whose compiled code keeps its words in the frame across waits: the interpreter
-- takes the frame right after a wait (a write to a LINE), a wait's deadline comes from a word,
-- a condition reads a local (its words go to the frame), an out parameter and nested loop
-- states change before each wait, and two processes are suspended in one procedure at once.
use std.textio.all;

entity kept_words is
end entity;

architecture a of kept_words is
  signal clk : bit := '0';
  signal go : bit := '0';
  signal done : boolean := false;

  procedure count_edges(signal c : in bit; n : natural; total : out natural) is
    variable acc : natural := 0;
    variable l : line;
  begin
    for i in 1 to n loop
      acc := acc + i * 3;
      wait until c = '1';
      write(l, string'("edge "));
      write(l, acc);
      writeline(output, l);
    end loop;
    total := acc;
  end procedure;

  procedure spaced(n : natural; step : time; last : out time) is
    variable t : time := 0 ns;
  begin
    for i in 1 to n loop
      for j in 1 to 2 loop
        t := t + step * (i + j);
        last := t;
        wait for t;
      end loop;
      report "spaced " & integer'image(i) & " at " & time'image(now);
    end loop;
  end procedure;

  procedure until_count(signal c : in bit; limit : natural; seen : out natural) is
    variable k : natural := 0;
  begin
    loop
      k := k + 1;
      wait until c = '1' and k mod 2 = 0 for 40 ns;
      exit when k >= limit;
    end loop;
    seen := k;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;

  pa : process
    variable t : natural;
  begin
    count_edges(clk, 4, t);
    report "pa total " & integer'image(t);
    count_edges(clk, 2, t);
    report "pa total " & integer'image(t);
    wait;
  end process;

  pb : process
    variable t : natural;
    variable last : time;
  begin
    wait for 12 ns;
    count_edges(clk, 3, t);
    report "pb total " & integer'image(t);
    spaced(2, 1 ns, last);
    report "pb last " & time'image(last);
    wait;
  end process;

  pc : process
    variable seen : natural;
  begin
    until_count(clk, 4, seen);
    report "pc seen " & integer'image(seen) & " at " & time'image(now);
    done <= true;
    wait;
  end process;
end architecture;
