-- Integer arrays and records given to compiled procedures by compiled callers, as words: the
-- process's calls take callx's fast tier with its integer_vector variables (ascending,
-- descending, of a constrained subtype) and record variables; a function passes its parameters
-- on to procedures. `fail_at` ends the run on an error reported from inside such a call: an
-- index outside the constrained formal's range (1), a vector of another length than it (2).
entity composite_procedures is
  generic (fail_at : natural := 0);
end entity;
architecture a of composite_procedures is
  type pair is record
    x : integer;
    c : character;
    v : integer_vector(0 to 2);
    b : bit_vector(3 downto 0);
  end record;
  subtype vec4 is integer_vector(1 to 4);
  procedure weigh_into(p : pair; acc : inout integer) is
  begin
    acc := (acc + p.x + p.v(0) * 2 + p.v(2) * 5 + character'pos(p.c) + bit'pos(p.b(3)) * 100) mod 65521;
  end procedure;
  procedure sum_into(a : integer_vector; s : out integer) is
    variable t : integer := 0;
  begin
    for i in a'range loop
      t := t + a(i) * (i - a'low + 1);
    end loop;
    s := t + a'left * 1000;
  end procedure;
  procedure pick(a : vec4; i : integer; s : out integer) is
  begin
    s := a(i) + a'left * 100;
  end procedure;
  function both(a : integer_vector; p : pair) return integer is
    variable s : integer := 0;
  begin
    sum_into(a, s);
    weigh_into(p, s);
    return s;
  end function;
begin
  p: process
    variable acc, t : integer := 0;
    variable w : integer_vector(0 to 4) := (3, 1, 4, 1, 5);
    variable d : integer_vector(7 downto 4) := (9, 2, 6, 5);
    variable r : pair := (7, 'k', (1, 2, 3), "1010");
  begin
    for k in 0 to 9 loop
      w(k mod 5) := w(k mod 5) + k;
      d(4 + k mod 4) := k * 3;
      r.x := r.x + k;
      weigh_into(r, acc);
      sum_into(w, t);
      acc := (acc + t) mod 65521;
      sum_into(d, t);
      acc := (acc + t) mod 65521;
      pick(d, 1 + k mod 4, t);
      acc := (acc + t + both(w, r)) mod 65521;
      weigh_into((k, 'z', (k, k + 1, k + 2), "1111"), acc);
      if fail_at = 1 and k = 6 then pick(d, 5, t); end if;
      if fail_at = 2 and k = 7 then pick(w, 1, t); end if;
      report integer'image(k) & " " & integer'image(acc);
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
