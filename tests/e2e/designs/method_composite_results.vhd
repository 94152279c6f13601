-- Methods of a protected object returning records and integer arrays: the object's variables
-- they change are kept at the return, and a method calling another that only reads the object
-- takes its record result for a local and for its own result. `fail_at` = 1 makes a result's
-- field fall outside its subtype inside a method.
entity method_composite_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of method_composite_results is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  type counter_t is protected
    procedure bump(by : integer);
    impure function get(by : integer) return pair_t;
    impure function row(by : integer) return integer_vector;
    impure function peek(by : integer) return pair_t;
    impure function both(by : integer) return integer;
    impure function again(by : integer) return pair_t;
  end protected;
  type counter_t is protected body
    variable x : integer := 0;
    variable n : natural := 1;
    procedure bump(by : integer) is
    begin
      n := (n + by) mod 50;
    end procedure;
    impure function get(by : integer) return pair_t is
      variable r : pair_t := (x, n, (by, 0));
    begin
      x := (x + by) mod 1000;
      r.v(1) := x;
      return r;
    end function;
    impure function row(by : integer) return integer_vector is
      variable r : integer_vector(0 to 2) := (x, n, by);
    begin
      x := (x + 1000 - by) mod 1000;
      return r;
    end function;
    impure function peek(by : integer) return pair_t is
    begin
      return (x + by, n + by, (by, x));
    end function;
    impure function both(by : integer) return integer is
      variable r : pair_t := peek(by);
    begin
      r.n := r.n + peek(1).x;
      return r.x + r.n + r.v(1) + peek(2).v(0);
    end function;
    impure function again(by : integer) return pair_t is
    begin
      return peek(by);
    end function;
  end protected body;
  shared variable c : counter_t;
begin
  run: process
    variable q : pair_t;
    variable w : integer_vector(0 to 2);
    variable s : integer := 0;
  begin
    for i in 1 to 40 loop
      c.bump(i);
      q := c.get(i mod 7);
      w := c.row(i mod 5);
      s := (s + q.x + q.n + q.v(1) + w(0) + w(1) + w(2)) mod 100000;
      q := c.again(i mod 3);
      s := (s + c.both(i mod 2) + q.v(1) + q.n) mod 100000;
      if fail_at = 1 and i = 25 then
        q := c.peek(-100);
      end if;
      if i mod 10 = 0 then
        report integer'image(i) & ": " & integer'image(s) & " " & integer'image(q.x);
      end if;
    end loop;
    wait;
  end process;
end architecture;
