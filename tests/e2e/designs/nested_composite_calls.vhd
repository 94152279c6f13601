-- Functions calling functions that return records and integer arrays: a result returned as the
-- caller's own, passed on to another call, read by field and by element, assigned to an
-- integer-array local. `fail_at` ends the run inside such a call: an index outside a result (1),
-- a field outside its subtype (2).
entity nested_composite_calls is
  generic (fail_at : natural := 0);
end entity;
architecture a of nested_composite_calls is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return ((p.x + by) mod 1000, p.n + 1, (p.v(1), (p.v(0) + by) mod 1000));
  end function;
  function twice(p : pair_t; by : integer) return pair_t is
  begin
    return moved(moved(p, by), -1);
  end function;
  function lowered(p : pair_t; by : integer) return pair_t is
  begin
    return moved((p.x, p.n - by, (p.v(0), p.v(1))), 0);
  end function;
  function weighed(p : pair_t; by : integer) return integer is
  begin
    return moved(p, by).x + moved(p, -by).n + twice(p, 2).v(1);
  end function;
  function shifted(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(w'range);
  begin
    for i in w'range loop
      r(i) := (w(i) + by * i) mod 1000;
    end loop;
    return r;
  end function;
  function summed(w : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in w'range loop
      s := s + w(i);
    end loop;
    return s;
  end function;
  function shifted_back(w : integer_vector; by : integer) return integer_vector is
  begin
    return shifted(shifted(w, by), -1);
  end function;
  function kept(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(0 to 7);
  begin
    r := shifted(w, by);
    r(1) := (r(1) + shifted(w, 1)(w'left) + summed(shifted(r, -by))) mod 1000;
    return r;
  end function;
  function picked(w : integer_vector; k : integer) return integer is
  begin
    return shifted(w, 1)(k) + weighed((k, 1, (2, 3)), k);
  end function;
begin
  run : process
    variable w : integer_vector(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8);
    variable p : pair_t := (1, 40, (2, 3));
    variable acc : integer := 0;
  begin
    for k in 1 to 40 loop
      p := twice(p, k mod 5);
      w := shifted_back(w, k mod 3);
      w := kept(w, k);
      acc := (acc + weighed(p, k) + picked(w, k mod 8)) mod 100000;
      if fail_at = 1 and k = 30 then
        acc := acc + picked(w, k);
      end if;
      if fail_at = 2 and k = 35 then
        p := lowered(p, 1000);
      end if;
      if k mod 10 = 0 then
        report integer'image(k) & ": " & integer'image(acc) & " " & integer'image(p.x) & " " &
               integer'image(p.n) & " " & integer'image(w(0)) & " " & integer'image(w(7));
      end if;
    end loop;
    wait;
  end process;
end architecture;
