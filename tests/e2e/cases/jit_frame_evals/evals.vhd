-- Integer expressions with calls inside compiled processes, evaluated by the interpreter for
-- compiled code: locals changed just before the expression reads them, calls that report, calls
-- skipped by a short-circuit operator, a function of the process that changes its variable, and
-- calls that report and then fail (`which` picks the failure: 0 inside the called function, 1 the
-- assigned variable's range, 2 a division after the call), each reported once.
entity evals is
  generic (which : natural := 0);
end entity;
architecture a of evals is
  signal clk : bit := '0';
  signal count : natural := 0;
  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end function;
  function noisy(n : integer) return integer is
  begin
    report "noisy " & integer'image(n);
    return n + 1;
  end function;
  function checked(n : integer) return natural is
  begin
    report "checked " & integer'image(n);
    return n - 4;
  end function;
begin
  clk <= not clk after 5 ns when now < 100 ns;

  p: process (clk)
    variable x, y, hits : integer := 0;
    variable small : integer range 0 to 12 := 0;
    variable d : integer := 3;
    impure function bump return integer is
    begin
      hits := hits + 1000;
      return hits;
    end function;
  begin
    if clk = '1' then
      x := x + 3;
      y := twice(x);
      if twice(x) = 10 then
        hits := hits + 1;
      end if;
      x := x - 1;
      if noisy(x) > 10 and hits > 0 then
        hits := hits + 10;
      end if;
      -- The second operand runs only when the first holds; a call of the process's own
      -- function changes its variable.
      if x > 9 and noisy(-x) < 0 then
        hits := hits + 2;
      end if;
      if bump > 3000 then
        hits := hits - 1;
      end if;
      if which = 1 then
        small := noisy(x);
      elsif which = 2 then
        d := d - 1;
        if noisy(x) / d = 1 then
          hits := hits + 100;
        end if;
      end if;
      report integer'image(x) & " " & integer'image(y) & " " & integer'image(hits) & " " &
        integer'image(small);
      count <= count + 1;
    end if;
  end process;

  q: process (clk)
    variable n : integer := 10;
    variable r : integer := 0;
  begin
    if clk = '1' and which = 0 then
      n := n - 1;
      if checked(n) = 1 then
        r := r + 1;
      end if;
      r := checked(n) + r;
      report "r " & integer'image(r);
    end if;
  end process;
end architecture;
