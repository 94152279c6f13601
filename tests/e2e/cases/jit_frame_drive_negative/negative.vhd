-- A negative delay computed at run time in a compiled signal assignment: the interpreter reports
-- it at the assignment.
entity negative is end;
architecture a of negative is
  signal n : integer := 0;
begin
  p: process
    variable d : time := 10 ns;
  begin
    for i in 1 to 4 loop
      n <= i after d;
      d := d - 5 ns;
      wait for 20 ns;
    end loop;
    wait;
  end process;
end;
