-- to_string (value, unit) of TIME values in reports compiles in the frame form: every unit,
-- negative values, values that are not whole in the unit, a unit known only at run time.
entity times is
end entity;

architecture a of times is
  type table is array (natural range <>) of time;
  constant values : table := (0 fs, 1 fs, -1 fs, 1500 fs, -2500 ps, 7 ns, 1 ns + 1 fs, 333 us, -1 ms,
                              2 sec, 90 sec, 61 min, 1 hr, -2 hr - 1 fs, time'high, time'low);
  constant scales : table := (fs, ps, ns, us, ms, sec, min, hr, 3 ns, 0 fs);
  signal clk : bit := '0';
  signal t : time := 0 fs;
  signal k : natural := 0;
begin
  clk <= not clk after 5 ns when now < 170 ns;
  t <= values(k);

  p : process (clk)
    variable u : natural := 0;
  begin
    if clk = '1' then
      report to_string(t, fs) & " | " & to_string(t, ps) & " | " & to_string(t, ns) & " | " & to_string(t, us);
      report to_string(t, ms) & " | " & to_string(t, sec) & " | " & to_string(t, min) & " | " & to_string(t, hr);
      report "at " & to_string(t, scales(u)) & " / " & to_string(now, scales(9 - u));
      u := (u + 1) mod 10;
      k <= (k + 1) mod 16;
    end if;
  end process;
end architecture;
