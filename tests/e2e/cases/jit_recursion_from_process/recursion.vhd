-- A recursive function called from a compiled process deeper than a process's direct calls
-- go: the call its code cannot finish is the interpreter's whole call again, never another
-- site's function (here g, the process's first call).
entity selfcall is end entity;
architecture a of selfcall is
  function g(n : integer) return integer is
  begin
    return n * 1000;
  end function;
  function sum(n : natural) return natural is
  begin
    if n = 0 then return 0; end if;
    return n + sum(n - 1);
  end function;
begin
  p: process
    variable acc : integer := 0;
  begin
    for i in 1 to 20 loop
      acc := acc + g(i);
      acc := acc + sum(290 + i);
    end loop;
    report integer'image(acc);
    wait;
  end process;
end architecture;
