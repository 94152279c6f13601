-- A concurrent assignment waits on the signals of its values, not on those of its time
-- expressions: when `half` changes at 7 ns the clock keeps its pending edge at 10 ns, and `y`
-- is not assigned again when only `d` or `r` changes.
entity tb is
end entity;
architecture sim of tb is
  signal half : time := 5 ns;
  signal clk : bit := '0';
  signal x, y : integer := 0;
  signal d, r : time := 3 ns;
begin
  clk <= not clk after half;
  half <= 2 ns after 7 ns;
  y <= reject r inertial x after d;
  x <= 1 after 1 ns, 2 after 20 ns;
  d <= 1 ns after 2 ns;
  r <= 0 ns after 3 ns;
  process (clk)
  begin
    report "clk=" & bit'image(clk);
  end process;
  process (y)
  begin
    report "y=" & integer'image(y);
  end process;
end architecture;
