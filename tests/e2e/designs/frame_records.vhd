-- Functions whose frame form holds records (an array of records the direct form does not take)
-- passing them to compiled callees: a parameter, a parameter's record field, a local's record
-- field that the interpreter changes between calls. `fail_at` = 1 makes a callee's result fall
-- outside its subtype.
entity frame_records is
  generic (fail_at : natural := 0);
end entity;
architecture a of frame_records is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  type outer_t is record
    p : pair_t;
    k : integer;
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function weight(p : pair_t; by : integer) return integer is
  begin
    return (p.x * 3 + p.n + p.v(1) + by) mod 1000;
  end function;
  function lowered(p : pair_t; by : integer) return natural is
  begin
    return p.n - by;
  end function;
  function summed(p : pair_t; by : integer) return integer is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 3 loop
      s := s + weight(p, i + by);
    end loop;
    return s + a(1).x;
  end function;
  function nested(o : outer_t; by : integer) return integer is
    variable a : rec_arr := (others => o.p);
    variable c : outer_t := o;
    variable s : integer := 0;
  begin
    for i in 0 to 3 loop
      c.p.x := (c.p.x + a(i mod 2).n + by) mod 100;
      s := s + weight(c.p, i) + weight(o.p, by);
    end loop;
    return s;
  end function;
  function checked(p : pair_t; by : integer) return integer is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + lowered(p, by * i);
      s := s + a(i).n;
    end loop;
    return s;
  end function;
begin
  run: process
    variable q : pair_t := (1, 3, (2, 5));
    variable o : outer_t := ((1, 3, (2, 5)), 4);
    variable s : integer := 0;
  begin
    for i in 1 to 30 loop
      s := (s + summed(q, i) + nested(o, i)) mod 100000;
      q.x := s mod 17;
      o.p.n := s mod 5;
      if fail_at = 1 then
        s := s + checked(q, i / 7);
      end if;
      if i mod 10 = 0 then
        report integer'image(i) & ": " & integer'image(s);
      end if;
    end loop;
    wait;
  end process;
end architecture;
