-- Waiting procedures given shared variables and parts of them for inout record parameters: two
-- processes binding the same variable, two elements of another's field, a local record, reads
-- in loops at run-time indexes; an `in` record parameter that another process changes while its
-- callee waits (the callee sees the change); a function of a record argument.
library ieee;
use ieee.std_logic_1164.all;

package tally_pkg is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record
    count : natural range 0 to 40;
    total : integer;
    hist  : hist_t;
  end record;
  type stats_t is array (0 to 2) of stat_t;
  type board_t is record
    id    : integer;
    cells : stats_t;
  end record;
  constant stat_zero : stat_t := (0, 0, (1, 2, 3, 4));
  shared variable sa : stat_t := stat_zero;
  shared variable bd : board_t := (7, (others => stat_zero));
  function weight(s : stat_t) return integer;
  procedure tally(signal clk : in std_logic; r : inout stat_t; n : natural);
  procedure watch(signal clk : in std_logic; s : in stat_t; result : out integer);
  procedure twice(signal clk : in std_logic; r : inout stat_t; n : natural);
end package;

package body tally_pkg is
  function weight(s : stat_t) return integer is
    variable w : integer := s.count;
  begin
    for i in s.hist'range loop
      w := w + s.hist(i) * (i + 1);
    end loop;
    return w + s.total mod 97;
  end function;

  procedure tally(signal clk : in std_logic; r : inout stat_t; n : natural) is
    variable acc : integer := 0;
  begin
    for i in 0 to 3 loop
      acc := acc + r.hist(i) * (i + n);
    end loop;
    wait until rising_edge(clk);
    for i in 0 to 3 loop
      acc := acc + r.hist((i + n) mod 4) - r.count;
    end loop;
    r.count := r.count + 1;
    r.total := r.total + acc;
    r.hist(n mod 4) := r.hist(n mod 4) + r.count;
  end procedure;

  -- An in record: a copy taken at the call, whatever changes the variable while it waits.
  procedure watch(signal clk : in std_logic; s : in stat_t; result : out integer) is
    variable acc : integer := 0;
  begin
    for k in 1 to 3 loop
      wait until rising_edge(clk);
    end loop;
    for i in 0 to 3 loop
      acc := acc + s.hist(i);
    end loop;
    result := acc + s.total;
  end procedure;

  -- Its parameter passed on: a version of it passes the place it binds on to tally's.
  procedure twice(signal clk : in std_logic; r : inout stat_t; n : natural) is
    variable k : integer := n;
  begin
    tally(clk, r, k);
    for i in 1 to 3 loop
      k := k + r.hist(i);
    end loop;
    r.total := r.total - weight(r);
    tally(clk, r, k mod 7);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.tally_pkg.all;

entity bound_versions is
end entity;

architecture sim of bound_versions is
  signal clk : std_logic := '0';
  signal done_a, done_b : boolean := false;

  function image(s : stat_t) return string is
  begin
    return integer'image(s.count) & " " & integer'image(s.total) & " (" & integer'image(s.hist(0)) & " " &
           integer'image(s.hist(1)) & " " & integer'image(s.hist(2)) & " " & integer'image(s.hist(3)) & ")";
  end function;
begin
  clk <= not clk after 5 ns when now < 2 us;

  a1: process
  begin
    for i in 1 to 5 loop
      tally(clk, sa, i);
      tally(clk, bd.cells(1), i + 2);
    end loop;
    report "a1: sa " & image(sa) & ", unit 1 " & image(bd.cells(1)) & ", weight " & integer'image(weight(sa));
    done_a <= true;
    wait;
  end process;

  a2: process
    variable seen : integer;
  begin
    for i in 1 to 4 loop
      tally(clk, sa, 10 + i);
      tally(clk, bd.cells(2), i);
    end loop;
    watch(clk, sa, seen);
    report "a2: watched " & integer'image(seen) & ", sa now " & image(sa);
    watch(clk, sa, seen);
    report "a2: watched again " & integer'image(seen);
    done_b <= true;
    wait;
  end process;

  a3: process
    variable local : stat_t := stat_zero;
  begin
    for i in 1 to 6 loop
      tally(clk, local, i);
      wait until rising_edge(clk);
      sa.total := sa.total + 1000;
    end loop;
    for i in 1 to 3 loop
      twice(clk, bd.cells(0), i);
    end loop;
    report "a3: local " & image(local) & ", weights " & integer'image(weight(local)) & " " &
           integer'image(weight(bd.cells(1)));
    wait;
  end process;

  over: process
  begin
    wait until done_a and done_b;
    report "over: sa " & image(sa) & ", cells " & image(bd.cells(0)) & " / " & image(bd.cells(1)) & " / " &
           image(bd.cells(2)) & ", id " & integer'image(bd.id);
    wait;
  end process;
end architecture;
