-- For loops over REAL variables: accumulation, integer conversions, comparisons in conditions,
-- exits and nexts, a REAL array read beside them, integer targets beside REAL ones, a function
-- whose loop returns a REAL; at last a value outside a REAL subtype, met after many that fit.
entity top is end entity;
architecture a of top is
  type reals is array (0 to 7) of real;
  function mean (n : positive) return real is
    variable s : real := 0.0;
  begin
    for i in 1 to n loop
      s := s + real(i) / 4.0;
      if s > 100.0 then
        return s;
      end if;
    end loop;
    return s / real(n);
  end function;
begin
  p: process
    subtype unit_real is real range -1.0 to 1.0;
    variable acc : real := 0.0;
    variable d : real := 1.0;
    variable t : reals := (0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5);
    variable n : integer := 0;
    variable u : unit_real := 0.0;
  begin
    for r in 1 to 20 loop
      for i in 1 to 1000 loop
        acc := acc * 0.5 + real(i) * 7.0;
      end loop;
    end loop;
    report real'image(acc);
    for i in 0 to 99 loop
      d := d * 1.5 - 0.25;
      next when d < 10.0;
      n := n + 1;
      exit when d >= 1.0e6 or n = 1000;
    end loop;
    report real'image(d) & " " & integer'image(n);
    acc := 0.0;
    for i in 0 to 15 loop
      acc := acc + t(i mod 8) * 2.0;
      if acc /= 3.0 and acc <= 50.0 then
        n := n - 1;
      end if;
    end loop;
    report real'image(acc) & " " & integer'image(n);
    report real'image(mean(10)) & " " & real'image(mean(1000));
    for i in 0 to 100 loop
      u := u + 0.125 - real(i mod 2) * 0.0625;
    end loop;
    report "unreachable " & real'image(u);
    wait;
  end process;
end architecture;
