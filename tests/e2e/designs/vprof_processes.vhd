entity vprof_processes is end entity;
architecture a of vprof_processes is
  signal tick : natural := 0;
begin
  -- A loop the frame form compiles, with a report it hands over.
  sum: process
    variable s : integer := 0;
  begin
    for k in 1 to 40 loop
      for i in 1 to 500 loop
        s := (s + i * k) mod 1000003;
      end loop;
      if k mod 10 = 0 then
        report "sum " & integer'image(k) & ": " & integer'image(s);
      end if;
      tick <= k;
      wait for 1 ns;
    end loop;
    wait;
  end process;

  -- A clocked checker woken by every tick.
  count: process (tick)
    variable n : natural := 0;
  begin
    n := n + tick mod 3;
    if tick = 40 then
      report "count " & integer'image(n);
    end if;
  end process;
end architecture;
