-- Compiled processes whose locals change between two compiled entries: through a wait's
-- condition or timeout that calls the process's own function, and through a statement the
-- interpreter runs.
entity kept_words is end entity;
architecture a of kept_words is
  signal clk : bit := '0';
  signal tick : integer := 0;
begin
  clk <= not clk after 5 ns when now < 200 ns;

  cond: process
    variable n : integer := 0;
    impure function bump return boolean is
    begin
      n := n + 10;
      return clk = '1';
    end function;
  begin
    wait on clk until bump;
    n := n + 1;
    report "cond n = " & integer'image(n);
  end process;

  timed: process
    variable n : integer := 0;
    impure function later return time is
    begin
      n := n * 2;
      return 7 ns;
    end function;
  begin
    n := n + 1;
    if n > 1000 then n := 1; end if;
    report "timed n = " & integer'image(n);
    wait for later;
    if now > 150 ns then wait; end if;
  end process;

  sens: process (clk)
    variable n, m : integer := 0;
    impure function side return integer is
    begin
      n := n + 100;
      return n mod 7;
    end function;
  begin
    n := n + 1;
    if n mod 4 = 0 then
      m := side;  -- the interpreter runs this one
    end if;
    if m > 3 then m := m - 1; end if;
    if n > 5000 then n := 0; end if;
    if m < 0 then m := 0; end if;
    tick <= n + m;
  end process;

  show: process (tick) begin
    report "tick = " & integer'image(tick);
  end process;
end architecture;
