-- Functions returning integer arrays and records, called from a loop: the direct form writes
-- each result into an area its caller gives (integer arrays of 0, 1 and 17 elements, of a
-- parameter's descending range, of a constrained subtype, aggregates; nested records, a record
-- parameter's field); `wide` is too large for the direct form; `framed` keeps a REAL local and
-- takes the frame form, giving up whenever `noted` reports. `fail_at` ends the run on an error
-- inside such a call: an index outside a local (1), a record field outside its subtype (2), a
-- result of another length than its subtype (3).
entity composite_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of composite_results is
  type inner is record
    a : integer;
    v : integer_vector(0 to 1);
  end record;
  type outer is record
    n : natural;
    i : inner;
  end record;
  subtype pair_v is integer_vector(10 to 11);
  function ramp(n : natural; k : integer) return integer_vector is
    variable r : integer_vector(1 to n);
  begin
    for i in r'range loop
      r(i) := i * k;
    end loop;
    return r;
  end function;
  function shifted(v : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(v'range);
  begin
    for i in v'range loop
      r(i) := v(i) + by;
    end loop;
    return r;
  end function;
  function empty(k : integer) return integer_vector is
    variable r : integer_vector(5 to 4);
  begin
    return r;
  end function;
  function single(k : integer) return integer_vector is
    variable r : integer_vector(3 downto 3) := (others => k);
  begin
    return r;
  end function;
  function two(a, b : integer) return pair_v is
  begin
    if a > 1000 then return (a, b, a); end if;
    return (a, b);
  end function;
  function wide(k : integer) return integer_vector is
    variable r : integer_vector(0 to 99) := (others => k);
  begin
    r(99) := k * 2;
    return r;
  end function;
  function pick(v : integer_vector; i : integer) return integer_vector is
    variable r : integer_vector(0 to 1) := (others => 0);
  begin
    r(0) := v(v'left);
    r(i) := 1;
    return r;
  end function;
  function wrap(k : integer) return outer is
  begin
    return (n => k * 2, i => (a => -k, v => (k, k + 1)));
  end function;
  function inner_of(o : outer) return inner is
  begin
    return o.i;
  end function;
  function noted(k : integer) return integer is
  begin
    if k mod 5 = 0 then report "noted " & integer'image(k); end if;
    return k * 2;
  end function;
  function framed(k : integer) return inner is
    variable r : real := 0.5;
    variable t : integer := 0;
  begin
    for i in 0 to k loop
      t := t + i;
    end loop;
    t := t + noted(k);
    if t > 100000 then report real'image(r); end if;
    return (a => t, v => (k, t - k));
  end function;
begin
  process
    variable w : integer_vector(7 downto 0) := (8, 7, 6, 5, 4, 3, 2, 1);
    variable o : outer;
    variable acc : integer := 0;
  begin
    for i in 1 to 60 loop
      w := shifted(w, i mod 3 - 1);
      o := wrap(i mod 11);
      acc := (acc + ramp(17, i)(17) + ramp(i mod 3, 2)'length + empty(i)'length + single(i)(3) + two(i, -i)(11) +
              w(0) + o.n + inner_of(o).v(1) + wide(i)(99) + pick(w, i mod 2)(1) + framed(i mod 7).v(1)) mod 65521;
      if i mod 20 = 0 then
        report integer'image(i) & ": " & integer'image(acc) & " " & integer'image(w(7)) & " " &
               integer'image(shifted(w, 0)'left) & " " & integer'image(two(1, 2)'left);
      end if;
    end loop;
    case fail_at is
      when 1 => report integer'image(pick(w, 2)(0));
      when 2 => report integer'image(wrap(-3).n);
      when 3 => report integer'image(two(2000, 1)(10));
      when others => null;
    end case;
    wait;
  end process;
end architecture;
