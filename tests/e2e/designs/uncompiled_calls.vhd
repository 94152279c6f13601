-- Calls from a compiled process of functions that hold a record array: `spread` takes the frame
-- form (its stores into the array left to the interpreter); `picky` does not compile and reports
-- nothing, so the runtime makes its calls through the interpreter; `noisy` reports, so the
-- interpreter evaluates `s + noisy(k)` for compiled code and prints each report once; `picky(4)` fails.
entity top is end entity;
architecture a of top is
  type pair is record a, b : integer; end record;
  type pairs is array (0 to 3) of pair;
  function spread(n : integer) return integer is
    variable ps : pairs;
    variable t : integer := 0;
  begin
    for i in ps'range loop ps(i) := (i * n, i + n); end loop;
    for i in ps'range loop t := t + ps(i).a - ps(i).b; end loop;
    return t;
  end function;
  function noisy(n : integer) return integer is
    variable ps : pairs;
  begin
    ps(0) := (n, n);
    report "noisy " & integer'image(n);
    return ps(0).a + 1;
  end function;
  function picky(n : integer) return integer is
    variable ps : pairs;
  begin
    ps(n) := (n, n);
    return ps(n).b;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 40 loop
      s := (s + spread(k)) mod 1009;
      if k mod 10 = 0 then s := s + noisy(k); end if;
    end loop;
    report "s = " & integer'image(s);
    for k in 0 to 4 loop
      s := s + picky(k);
    end loop;
    report "unreached";
    wait;
  end process;
end architecture;
