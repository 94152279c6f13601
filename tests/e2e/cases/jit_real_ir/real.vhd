-- REAL statements in the direct process form: arithmetic, a relation, a range check against a
-- narrower subtype, and conversions both ways, all computed by compiled code.
entity real_ir is end entity;
architecture a of real_ir is
begin
  p: process
    subtype unit_t is real range 0.0 to 1.0;
    variable x : real := 0.5;
    variable u : unit_t := 0.0;
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop
      x := -x * 2.0 + real(i);
      if x < 0.25 then u := abs x / 8.0; end if;
      n := integer(x);
    end loop;
    report real'image(x) & " " & real'image(u) & " " & integer'image(n);
    wait;
  end process;
end architecture;
