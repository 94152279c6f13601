-- A report in a resolution function: an error goes on to the next driver and the signal takes
-- the resolved value; a failure ends the function at once, the signal keeps its value and the
-- run stops at the end of the cycle.
entity stops is
end entity;

architecture a of stops is
  type int_vec is array (natural range <>) of integer;

  function max_err(v : int_vec) return integer is
    variable m : integer := integer'low;
  begin
    for i in v'range loop
      assert v(i) < 5 report "error driver " & integer'image(i) & " drives " & integer'image(v(i))
        severity error;
      if v(i) > m then m := v(i); end if;
    end loop;
    return m;
  end function;

  function max_fail(v : int_vec) return integer is
    variable m : integer := integer'low;
  begin
    for i in v'range loop
      assert v(i) < 5 report "failure driver " & integer'image(i) & " drives " & integer'image(v(i))
        severity failure;
      if v(i) > m then m := v(i); end if;
    end loop;
    return m;
  end function;

  subtype err_int is max_err integer;
  subtype fail_int is max_fail integer;
  signal e : err_int := 0;
  signal f : fail_int := 0;
  signal other : integer := 0;
begin
  e <= 1, 7 after 10 ns;
  e <= 2, 8 after 10 ns;
  e <= 3, 9 after 10 ns;
  f <= 1, 7 after 20 ns;
  f <= 2, 8 after 20 ns;
  f <= 3, 9 after 20 ns;
  other <= 1 after 20 ns, 2 after 20 ns + 1 fs;

  process (e) begin
    report "e = " & integer'image(e);
  end process;
  process (f) begin
    report "f = " & integer'image(f);
  end process;
  process (other) begin
    report "other = " & integer'image(other);
  end process;
end architecture;
