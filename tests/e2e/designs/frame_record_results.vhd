-- Frame-form functions (an array of records the direct form does not take) returning records:
-- an aggregate of computed integers and byte-array fields of a parameter, the parameter
-- itself, a field of a parameter, a nested aggregate; called from processes the interpreter runs and
-- from a function it runs. `fail_at` = 1 makes a compiled result's natural field negative, 2 a
-- byte field of another length (a result the interpreter builds).
library ieee;
use ieee.std_logic_1164.all;
entity frame_record_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of frame_record_results is
  type pair_t is record
    x : integer;
    n : natural;
    b : bit_vector(0 to 3);
    l : std_logic_vector(7 downto 0);
  end record;
  type outer_t is record
    p : pair_t;
    k : integer;
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function mk(p : pair_t; by : integer) return pair_t is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x + by;
    end loop;
    s := s * 3 + 1;
    if s > 500 then
      s := s - 499;
    end if;
    if fail_at = 1 and by = 17 then
      return (x => s, n => s - 10000, b => not p.b, l => p.l);
    end if;
    return (x => s mod 1000, n => by mod 7, b => p.b xor "0110", l => not p.l);
  end function;
  function same(p : pair_t; by : integer) return pair_t is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).n + by;
    end loop;
    if fail_at = 2 and by = 23 then
      return (x => s, n => 1, b => p.b & "1", l => p.l);
    end if;
    if s mod 2 = 0 then
      return p;
    end if;
    return (x => p.x + s, n => p.n, b => p.b, l => p.l);
  end function;
  function inner(o : outer_t; by : integer) return pair_t is
    variable a : rec_arr := (others => o.p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x + by + o.k;
    end loop;
    if s mod 3 = 0 then
      return o.p;
    end if;
    return (s mod 100, o.p.n, o.p.b, o.p.l);
  end function;
  function wrap(p : pair_t; by : integer) return outer_t is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x * by;
    end loop;
    return (p => (x => s mod 777, n => p.n, b => not p.b, l => p.l), k => by);
  end function;
  function score(p : pair_t; by : integer) return integer is
  begin
    return mk(p, by).x + same(p, by).n;
  end function;
  function image(p : pair_t) return string is
  begin
    return integer'image(p.x) & " " & integer'image(p.n) & " " & to_string(p.b) & " " & to_string(p.l);
  end function;
begin
  first: process
    variable q : pair_t := (1, 3, "1010", "00110101");
    variable o : outer_t := ((2, 4, "0011", "11110000"), 5);
    variable s : integer := 0;
  begin
    for i in 1 to 30 loop
      q := mk(q, i);
      q := same(q, i);
      o := wrap(inner(o, i), i);
      s := (s + q.x + q.n + o.p.x + o.k + score(q, i)) mod 100000;
      if i mod 10 = 5 then
        report "first " & integer'image(i) & ": " & integer'image(s) & " " & image(q) & " " & image(o.p);
      end if;
    end loop;
    wait;
  end process;
  second: process
    variable q : pair_t := (7, 1, "1100", "01010101");
    variable o : outer_t := ((3, 2, "0101", "10011001"), 1);
    variable r : rec_arr;
    variable s : integer := 0;
  begin
    wait for 1 ns;
    for i in 1 to 30 loop
      r(i mod 2) := mk(q, i);
      q := r(i mod 2);
      o.p := inner(o, i);
      o := wrap(o.p, i + 3);
      s := (s + q.x + o.p.x + r(0).n) mod 100000;
      if i mod 10 = 5 then
        report "second " & integer'image(i) & ": " & integer'image(s) & " " & image(q) & " " & image(o.p);
      end if;
    end loop;
    wait;
  end process;
end architecture;
