-- REAL locals in clocked processes: ranges, 'image, conversions and a REAL function called from
-- the process; `mode` picks the error a run ends with.
entity real_processes is
  generic (mode : natural := 0);
end entity;

architecture a of real_processes is
  subtype unit_real is real range -1.0 to 1.0;
  function smooth(x, w : real; n : integer) return real is
    variable acc : real := 0.0;
  begin
    for i in 1 to n loop
      acc := acc * w + x / real(i);
    end loop;
    return acc;
  end function;
  signal clk : bit := '0';
  signal k : natural := 0;
begin
  clk <= not clk after 5 ns when k < 40;

  p : process (clk)
    variable x : real := 0.5;
    variable u : unit_real := 0.0;
    variable big : real := 1.0e300;
    constant step : real := 0.125;
    variable n : integer := 0;
  begin
    if clk = '1' then
      x := x * 1.5 - step;
      if x > 100.0 then x := x / 64.0; end if;
      u := (x - 50.0) / 200.0;
      n := n + integer(x) + integer(-x * 0.5);
      x := abs(x + smooth(u, 0.5, 4)) + 0.75;
      if k mod 8 = 0 then
        report real'image(x) & " " & real'image(u) & " " & integer'image(n) & " " & real'image(real(n) * 0.5);
      end if;
      if mode = 1 and k = 20 then u := x; end if;                       -- outside unit_real
      if mode = 2 and k = 20 then big := big * 1.0e10; end if;          -- overflow
      if mode = 3 and k = 20 then n := integer(x * 1.0e10); end if;     -- outside integer
      if mode = 4 and k = 20 then x := x / (u - u); end if;             -- zero divisor
      if mode = 5 and k = 20 then x := smooth(1.0e300, 1.0e10, 3); end if;  -- overflow in the callee
      k <= k + 1;
    end if;
  end process;
end architecture;
