entity delays is end entity;
architecture a of delays is
  signal x, t, i, r, p : bit := '0';
begin
  x <= '1' after 1 ns, '0' after 2 ns, '1' after 5 ns, '0' after 5.5 ns, '1' after 10 ns, '0' after 14 ns;
  t <= transport x after 3 ns;
  i <= x after 3 ns;
  r <= reject 800 ps inertial x after 3 ns;
  -- a later transaction inside the reject window removes the earlier one
  pulse: process
  begin
    wait for 20 ns;
    p <= '1' after 4 ns;
    p <= reject 2 ns inertial '0' after 5 ns;
    wait for 10 ns;
    p <= '1' after 4 ns;
    p <= reject 500 ps inertial '0' after 5 ns;
    wait for 10 ns;
    p <= transport '1' after 4 ns;
    p <= transport '0' after 2 ns;
    wait for 10 ns;
    p <= transport '1' after 4 ns;
    p <= transport '0' after 6 ns;
    wait;
  end process;
  watch: process (t, i, r, p)
  begin
    if now > 0 ns then
      report "t=" & bit'image(t) & " i=" & bit'image(i) & " r=" & bit'image(r) & " p=" & bit'image(p);
    end if;
  end process;
end architecture;
