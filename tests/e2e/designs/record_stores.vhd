-- Waiting procedures that store into record and array parameters, locals and package variables,
-- in loops and after them: shared variables given to inout parameters (the same one by two
-- processes at once, another by a third, one to two parameters of a call), ending on a value
-- outside a field's subtype.
library ieee;
use ieee.std_logic_1164.all;

package stats_pkg is
  type hist_t is array (0 to 3) of integer;
  type stat_t is record
    count : natural range 0 to 40;
    total : integer;
    last  : std_logic;
    hist  : hist_t;
  end record;
  constant stat_zero : stat_t := (0, 0, '0', (others => 0));
  shared variable sa : stat_t := stat_zero;
  shared variable sb : stat_t := stat_zero;
  shared variable calls : integer := 0;
  procedure note_on(signal clk : in std_logic; r : inout stat_t; v : integer);
  procedure pair_on(signal clk : in std_logic; x, y : inout stat_t; v : integer);
  procedure burst(signal clk : in std_logic; r : inout stat_t; n : natural);
  procedure mark(signal clk : in std_logic; v : inout std_logic_vector; n : natural);
end package;

package body stats_pkg is
  procedure note_on(signal clk : in std_logic; r : inout stat_t; v : integer) is
    variable acc : integer := 0;
  begin
    for i in 1 to v loop
      acc := acc + i;
      r.hist(i mod 4) := r.hist(i mod 4) + acc;
    end loop;
    wait until rising_edge(clk);
    r.count := r.count + 1;
    r.total := r.total + acc * r.count;
    r.hist(r.count mod 4) := r.hist(r.count mod 4) + v;
    r.last := clk;
    calls := calls + 1;
  end procedure;

  -- x and y may be the same variable: each store is seen by the next read.
  procedure pair_on(signal clk : in std_logic; x, y : inout stat_t; v : integer) is
    variable k : integer := 0;
  begin
    for i in 0 to 3 loop
      k := k + v * i;
      x.total := x.total + k;
      y.total := (y.total * 2) mod 1000003;
    end loop;
    wait until rising_edge(clk);
    x.hist := (x.total, y.total, k, x.hist(0));
  end procedure;

  -- A record local stored whole and by field, copied into the parameter at the end.
  procedure burst(signal clk : in std_logic; r : inout stat_t; n : natural) is
    variable t : stat_t := stat_zero;
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
      s := s + i;
      t.count := i;
      t.total := t.total + s;
      t.hist(i mod 4) := s;
    end loop;
    t.last := '1';
    r := t;
    r.total := r.total + 1;
  end procedure;

  -- Elements of a vector parameter (indexed from 2) and a package variable, stored in a loop.
  procedure mark(signal clk : in std_logic; v : inout std_logic_vector; n : natural) is
  begin
    for i in 0 to n - 1 loop
      wait until rising_edge(clk);
      v(2 + (i * 5) mod 6) := v(2 + (i * 5 + 3) mod 6);
      calls := calls + i;
    end loop;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.stats_pkg.all;

entity record_stores is
end entity;

architecture sim of record_stores is
  signal clk : std_logic := '0';
  signal done_a, done_b : boolean := false;

  function image(s : stat_t) return string is
  begin
    return integer'image(s.count) & " " & integer'image(s.total) & " " & std_logic'image(s.last) & " (" &
           integer'image(s.hist(0)) & " " & integer'image(s.hist(1)) & " " & integer'image(s.hist(2)) & " " &
           integer'image(s.hist(3)) & ")";
  end function;
begin
  clk <= not clk after 5 ns when now < 1 us;

  a1: process
  begin
    for i in 1 to 6 loop
      note_on(clk, sa, i);
    end loop;
    report "a1: sa " & image(sa);
    done_a <= true;
    wait;
  end process;

  a2: process
  begin
    for i in 1 to 5 loop
      note_on(clk, sa, 10 + i);
    end loop;
    report "a2: sa " & image(sa);
    wait;
  end process;

  b1: process
    variable local : stat_t := stat_zero;
    variable bits : std_logic_vector(2 to 7) := "01X0HL";
  begin
    for i in 1 to 4 loop
      note_on(clk, sb, 2 * i);
      pair_on(clk, local, sb, i);
    end loop;
    report "b1: sb " & image(sb) & ", local " & image(local);
    pair_on(clk, sb, sb, 3);
    report "b1: sb with itself " & image(sb);
    burst(clk, local, 5);
    report "b1: burst " & image(local);
    mark(clk, bits, 7);
    report "b1: bits " & to_string(bits) & ", calls " & integer'image(calls);
    done_b <= true;
    wait;
  end process;

  over: process
    variable t : stat_t := stat_zero;
  begin
    wait until done_a and done_b;
    report "calls " & integer'image(calls);
    for i in 1 to 3 loop
      note_on(clk, sa, 1);
    end loop;
    report "over: sa " & image(sa);
    -- A store in burst's loop makes count 41: outside its subtype.
    burst(clk, t, 45);
    report "not reached";
    wait;
  end process;
end architecture;
