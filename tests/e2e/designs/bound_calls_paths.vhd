-- Procedures that do not wait, given package shared variables for their inout records by
-- compiled process code and by a procedure's code: elements at constant indexes, a place passed
-- on, a scalar out parameter, a report inside the callee, and a range failure at the end.
package pk is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record n : natural range 0 to 60; t : integer; h : hist_t; end record;
  type stats_t is array (0 to 2) of stat_t;
  shared variable sa : stat_t := (0, 0, (1, 2, 3, 4));
  shared variable cells : stats_t := (others => (0, 0, (4, 3, 2, 1)));
  procedure add(r : inout stat_t; k : natural);
  procedure count(r : inout stat_t; k : natural; c : out integer);
  procedure twice(r : inout stat_t; k : natural);
end package;
package body pk is
  procedure add(r : inout stat_t; k : natural) is
  begin
    r.n := r.n + k;
    r.t := r.t + r.h(k mod 4) * 10 + k;
    r.h(k mod 4) := r.h(k mod 4) + 1;
  end procedure;
  procedure count(r : inout stat_t; k : natural; c : out integer) is
  begin
    r.t := r.t - k;
    if r.t mod 7 = 0 then
      report "count: a multiple of 7, " & integer'image(r.t);
    end if;
    c := r.t + r.n;
  end procedure;
  procedure twice(r : inout stat_t; k : natural) is
  begin
    add(r, k);
    add(r, k + 1);
  end procedure;
end package body;
use work.pk.all;
entity bound_calls_paths is end entity;
architecture a of bound_calls_paths is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 200 ns;
  p: process
    variable c : integer := 0;
  begin
    for i in 1 to 6 loop
      wait until clk = '1';
      add(sa, i);
      twice(cells(1), i);
      count(cells(2), i * 3, c);
      report "i=" & integer'image(i) & " sa " & integer'image(sa.n) & " " & integer'image(sa.t) &
             " cells(1) " & integer'image(cells(1).n) & " " & integer'image(cells(1).t) & " c=" & integer'image(c);
    end loop;
    for i in 1 to 10 loop
      add(cells(0), 9);
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
