-- Out and inout parameters whose actuals take the formal's value through a conversion, with
-- calls nested in the conversion and in the procedure.
entity top is end entity;
architecture a of top is
  function to_int(r : real) return integer is
  begin
    return integer(r * 10.0);
  end function;
  function twice(k : integer) return integer is
  begin
    return 2 * k;
  end function;
  procedure halves(x : in integer; h : out real; both : inout real) is
  begin
    h := real(twice(x)) / 4.0;
    both := both + h;
  end procedure;
  procedure outer(x : in integer; n : out real) is
    variable m : integer;
  begin
    halves(x, to_int(h) => m, both => n);
    report "inner m = " & integer'image(m);
  end procedure;
begin
  process
    variable a, b : integer := 0;
    variable c : real := 1.0;
  begin
    halves(3, to_int(h) => a, both => c);
    report "a = " & integer'image(a) & ", c = " & real'image(c);
    halves(x => 5, h => c, both => c);
    report "c = " & real'image(c);
    b := 7;
    outer(b, c);
    report "c = " & real'image(c);
    wait;
  end process;
end architecture;
