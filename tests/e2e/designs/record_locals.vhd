-- Functions with record variables and constants of their own: declared with a default or an
-- initial value, fields (nested ones too) and elements of array fields read and written, whole
-- assignments that read the record itself, records passed to and returned from calls.
-- `fail_at` ends the run inside such a function: a field outside its subtype (1), an index
-- outside an array field (2).
entity record_locals is
  generic (fail_at : natural := 0);
end entity;
architecture a of record_locals is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
    tag : string(1 to 4);
  end record;
  type outer_t is record
    p : pair_t;
    k : integer;
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
    variable r : pair_t := p;
  begin
    r.x := (r.x + by) mod 1000;
    r.n := r.n + 1;
    r.v(1) := (r.v(0) + by) mod 1000;
    r.tag(1 + by mod 4) := character'val(97 + by mod 26);
    return r;
  end function;
  function weighed(by : integer) return integer is
    variable r : pair_t;
    variable o : outer_t := ((1, 2, (3, 4), "init"), 7);
  begin
    r.x := by;
    r.v := o.p.v;
    r.tag := o.p.tag;
    o.p := moved(r, by);
    o.p.v(0) := o.k + o.p.n;
    return o.p.x + o.p.v(0) + o.p.v(1) + r.n + character'pos(o.p.tag(2));
  end function;
  function swapped(p : pair_t; by : integer) return pair_t is
    variable r : pair_t := (by, p.n, (p.v(1), 3), p.tag);
  begin
    r := (r.n mod 50, r.x mod 100, (r.v(1), r.v(0)), r.tag);
    r := moved(r, 1);
    return r;
  end function;
  function lowered(p : pair_t; by : integer) return integer is
    variable r : pair_t := p;
  begin
    r.n := r.n - by;
    return r.n;
  end function;
  function picked(p : pair_t; k : integer) return integer is
    constant c : pair_t := p;
    variable o : outer_t;
  begin
    o.p := c;
    o.p.v(k) := 5;
    return o.p.v(0) + o.p.v(1);
  end function;
begin
  run: process
    variable q : pair_t := (1, 3, (2, 5), "abcd");
    variable s : integer := 0;
  begin
    for i in 1 to 40 loop
      q := moved(q, i);
      s := s + weighed(i);
      q := swapped(q, i);
      s := s + picked(q, i mod 2);
      if fail_at = 1 and i = 30 then
        s := s + lowered(q, 1000);
      elsif fail_at = 2 and i = 30 then
        s := s + picked(q, i);
      end if;
      if i mod 10 = 0 then
        report integer'image(i) & ": " & integer'image(s) & " " & integer'image(q.x) & " " &
               integer'image(q.n) & " " & integer'image(q.v(1)) & " " & q.tag;
      end if;
    end loop;
    wait;
  end process;
end architecture;
