-- Processes calling functions that return records: the result assigned whole to a process
-- variable, passed on to another call, driven onto a record signal; `slowed` does not compile
-- (its image call), so each call of it is made by the interpreter into the caller's area.
-- `fail_at` ends the run inside such a call: a field outside its subtype (1), an error in the
-- interpreted callee (2).
entity record_call_results is
  generic (fail_at : natural := 0);
end entity;
architecture a of record_call_results is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  signal s : pair_t := (0, 0, (0, 0));
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x + by, p.n + 1, (p.v(1), p.v(0) + by));
  end function;
  function lowered(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x, p.n - by, (p.v(0), p.v(1)));
  end function;
  function slowed(p : pair_t; k : integer) return pair_t is
    constant t : string := integer'image(k);
    variable r : pair_t := p;
  begin
    r.x := (p.x * 2 + t'length) mod 1000;
    r.n := p.n + 1 / (k - 25 * (fail_at / 2));
    return r;
  end function;
begin
  run : process
    variable p, q : pair_t := (1, 0, (2, 3));
    variable acc : integer := 0;
  begin
    for k in 1 to 40 loop
      p := moved(p, k mod 3 - 1);
      q := moved(moved(q, k), -k);
      q := slowed(q, k);
      if fail_at = 1 and k = 30 then
        p := lowered(p, 1000);
      end if;
      s <= moved(p, k);
      wait for 1 ns;
      acc := acc + s.x + s.n + p.n + q.x mod 1000 + q.n;
      if k mod 10 = 0 then
        report integer'image(k) & ": " & integer'image(acc) & " " & integer'image(p.x) & " " &
               integer'image(s.n) & " " & integer'image(s.v(0)) & " " & integer'image(q.x mod 1000);
      end if;
    end loop;
    wait;
  end process;
end architecture;
