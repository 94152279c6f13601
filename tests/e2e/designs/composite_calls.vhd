-- Integer arrays and records given to compiled functions by compiled callers, as words: a
-- process passes its integer_vector variables (ascending, descending, null, of a constrained
-- subtype) by the address of their elements and its record variables and aggregates as flat
-- images; function code passes its own array and record parameters, and a record field of one,
-- on to other functions. `fail_at` ends the run on an error reported from inside such a call:
-- an index outside the array (1), an array of another length than the constrained formal's (2),
-- a record field out of its range in a callee's result (3).
entity composite_calls is
  generic (fail_at : natural := 0);
end entity;
architecture a of composite_calls is
  type pair is record
    x : integer;
    tag : character;
    v : integer_vector(0 to 2);
    b : bit_vector(3 downto 0);
  end record;
  type outer is record
    p : pair;
    k : natural;
  end record;
  subtype vec4 is integer_vector(1 to 4);
  function total(a : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in a'range loop
      s := s + a(i) * (i - a'low + 1);
    end loop;
    return s + a'length * 1000 + a'left;
  end function;
  function fixed4(a : vec4) return integer is
  begin
    return a(1) * 1000 + a(4) + a'left * 7;
  end function;
  function item(a : integer_vector; i : integer) return integer is
  begin
    return a(i);
  end function;
  function weigh(p : pair) return integer is
    variable s : integer := p.x;
  begin
    for i in 0 to 2 loop
      s := s + p.v(i) * (i + 2);
    end loop;
    if p.b(3) = '1' then s := s + 100; end if;
    return s + character'pos(p.tag);
  end function;
  function small(p : pair) return natural is
  begin
    return 30 - p.x;
  end function;
  function deep(o : outer) return integer is
  begin
    return weigh(o.p) * 3 + o.k;
  end function;
  function sum_both(a : integer_vector; p : pair) return integer is
  begin
    return total(a) + weigh(p) + item(a, a'right);
  end function;
  function ends(a : integer_vector) return integer is
  begin
    return a(a'left) - a(a'right);
  end function;
begin
  p: process
    variable acc : integer := 0;
    variable w : integer_vector(0 to 4) := (3, 1, 4, 1, 5);
    variable d : integer_vector(7 downto 4) := (9, 2, 6, 5);
    variable q : vec4 := (10, 20, 30, 40);
    variable e : integer_vector(1 to 0);
    variable r : pair := (7, 'k', (1, 2, 3), "1010");
    variable o : outer := ((2, 'a', (4, 5, 6), "0101"), 11);
    variable n : natural;
  begin
    for k in 0 to 9 loop
      w(k mod 5) := w(k mod 5) + k;
      d(4 + k mod 4) := k * 3;
      r.x := r.x + k;
      o.k := k;
      acc := (acc + total(w) + total(d) + total(e)) mod 1000003;
      acc := (acc + fixed4(q) + fixed4(d)) mod 1000003;
      acc := (acc + weigh(r) + deep(o) + sum_both(w, r)) mod 1000003;
      acc := (acc + ends(d) + item(w, k mod 5)) mod 1000003;
      acc := (acc + weigh((k, 'z', (k, k + 1, k + 2), "1111"))) mod 1000003;
      if fail_at = 1 and k = 6 then acc := acc + item(w, 5); end if;
      if fail_at = 2 and k = 7 then acc := acc + fixed4(w); end if;
      if fail_at = 3 and k = 8 then n := small(r); end if;
      report integer'image(k) & " " & integer'image(acc);
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
