-- A procedure that does not wait runs a loop longer than the step budget, called from a process
-- that compiles: the budget stops the process with the same message, compiled or interpreted.
entity long_call is end entity;
architecture a of long_call is
  procedure scale(n : in integer; r : out integer; by : in integer) is
    variable t : integer := 0;
  begin
    for k in 1 to by loop
      t := (t + n) mod 1000;
    end loop;
    r := t;
  end procedure;
begin
  p: process
    variable other : integer := 0;
  begin
    for i in 1 to 3 loop
      scale(i, other, 3000000);
      report integer'image(other);
    end loop;
    wait;
  end process;
end architecture;
