-- Every process fails in the first cycle, each with another run-time error; the run stops after
-- that cycle.
entity kinds is end entity;
architecture a of kinds is
  type level is (low, mid, high);
begin
  mod_zero: process
    variable d : integer := 0;
  begin
    report integer'image(7 mod d);
    wait;
  end process;
  rem_zero: process
    variable d : integer := 0;
  begin
    report integer'image(7 rem d);
    wait;
  end process;
  real_overflow: process
    variable x : real := 1.0e308;
  begin
    x := x * 10.0;
    wait;
  end process;
  negative_exponent: process
    variable e : integer := -1;
  begin
    report integer'image(3 ** e);
    wait;
  end process;
  past_the_last: process
    variable l : level := high;
  begin
    l := level'succ(l);
    wait;
  end process;
  later: process
  begin
    wait for 1 ns;
    report "never: the run stopped";
    wait;
  end process;
end architecture;
