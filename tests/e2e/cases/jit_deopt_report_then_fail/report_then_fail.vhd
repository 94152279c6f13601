-- A function whose direct form deoptimises inside its loop, called from compiled process code:
-- the call goes to the interpreter, which reports and then fails the range of the result. The
-- report is made once and the process fails at its statement.
entity reportfail is end entity;
architecture a of reportfail is
  subtype small is integer range 0 to 500;
  function lim(n : integer) return small is
    variable r : integer := n;
  begin
    for i in 1 to 2 loop
      r := r * 5;
      if i = 2 then report "lim " & integer'image(r); end if;
    end loop;
    r := r + 1;
    return r;
  end function;
begin
  p: process
    variable acc : integer := 0;
  begin
    for i in 1 to 5 loop
      acc := acc + i;
    end loop;
    report integer'image(lim(2) + acc);
    report integer'image(lim(200));
    report "not reached";
    wait;
  end process;
end architecture;
