-- Functions returning integer arrays and records, called often: the ones with work before their
-- return take the frame form, the interpreter making each return.
entity function_results is end entity;
architecture a of function_results is
  type pair_t is record
    x : integer;
    v : integer_vector(0 to 3);
  end record;
  subtype triple is integer_vector(1 to 3);
  function shifted(v : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(v'range);
  begin
    for i in v'range loop
      r(i) := v(i) + by;
    end loop;
    return r;
  end function;
  function bits(n : natural) return integer_vector is
    variable k : natural := n;
    variable c : natural := 0;
  begin
    while k > 0 loop
      if k mod 2 = 1 then c := c + 1; end if;
      k := k / 2;
    end loop;
    return (c, n - c, c * 2);
  end function;
  function summed(n : integer) return pair_t is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      s := (s + i * i) mod 1000;
    end loop;
    if s > 500 then
      return (x => s, v => (others => s mod 7));
    end if;
    return (x => -s, v => (n, s, n + s, 0));
  end function;
  function spread(n : natural) return triple is
    variable s : integer := n;
  begin
    s := s * 2;
    if s > 300 then return (s, s); end if;
    return (s, s + 1, s + 2);
  end function;
begin
  process
    variable w : integer_vector(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8);
    variable p : pair_t := (1, (2, 3, 4, 5));
    variable acc : integer := 0;
  begin
    for i in 1 to 150 loop
      w := shifted(w, i mod 3 - 1);
      p := summed(i mod 40);
      acc := (acc + w(3) + p.x + p.v(1) + bits(i)(0) + bits(i * 3)(1) + spread(i)(2)) mod 65521;
      if i mod 30 = 0 then
        report integer'image(i) & ": " & integer'image(acc) & " " & integer'image(p.x) & " " &
               integer'image(p.v(3)) & " " & integer'image(bits(i)'length);
      end if;
    end loop;
    -- A result of another length than its subtype.
    report integer'image(spread(151)(1));
    wait;
  end process;
end architecture;
