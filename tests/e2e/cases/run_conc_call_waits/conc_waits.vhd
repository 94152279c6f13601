entity conc_waits is end entity;
architecture a of conc_waits is
  signal clk : bit := '0';
  signal ena : boolean := false;
  signal ticks : natural := 0;
  signal go : bit := '0';
  signal a, b : bit := '0';
  signal lvl : bit := '1';
  -- Runs while ena is true; returns when it falls.
  procedure clock(signal c : inout bit; signal en : in boolean; constant period : in time) is
  begin
    while en loop
      c <= not c;
      wait for period / 2;
    end loop;
  end procedure;
  -- Waits inside, then returns: the call waits on go again at its end.
  procedure delayed_echo(signal g : in bit; constant tag : in string) is
  begin
    report tag & " called, go=" & bit'image(g);
    wait for 3 ns;
    report tag & " after 3 ns, go=" & bit'image(g);
  end procedure;
  -- Waits on one of its signals only: events on the other do not wake it.
  procedure watch(signal x, y : in bit; constant tag : in string) is
  begin
    for i in 1 to 2 loop
      wait on x;
      report tag & " saw x=" & bit'image(x) & " y=" & bit'image(y);
    end loop;
  end procedure;
  procedure level(signal x, y : in bit; constant tag : in string) is
  begin
    wait until x = '1';
    report tag & " saw level";
  end procedure;
begin
  clock(clk, ena, 2 ns);
  echo: delayed_echo(go, "echo");
  w: watch(a, b, "watch");
  l: level(lvl, b, "level");
  count: process (clk)
  begin
    if clk = '1' then
      ticks <= ticks + 1;
    end if;
  end process;
  stim: process
  begin
    ena <= true;
    go <= '1' after 1 ns;
    wait for 9 ns;
    ena <= false;
    go <= '0';
    wait for 20 ns;
    report "ticks=" & integer'image(ticks) & " clk=" & bit'image(clk);
    wait;
  end process;
  ab: process
  begin
    wait for 31 ns; b <= '1';
    wait for 1 ns; a <= '1';
    wait for 1 ns; b <= '0';
    wait for 1 ns; a <= '0';
    wait for 1 ns; lvl <= '0';
    wait for 1 ns; b <= '1';
    wait for 1 ns; lvl <= '1';
    wait;
  end process;
end architecture;
