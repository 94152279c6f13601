entity tb is
end entity;
architecture sim of tb is
  signal b : bit := '0';
  signal t : boolean := false;
begin
  b <= '1' after 1 ns, '0' after 2 ns;
  t <= true after 3 ns, false after 4 ns;
  process (b)
  begin
    if rising_edge(b) then
      report "rising bit";
    elsif falling_edge(b) then
      report "falling bit";
    end if;
  end process;
  process (t)
  begin
    if rising_edge(t) then
      report "rising boolean";
    elsif falling_edge(t) then
      report "falling boolean";
    end if;
  end process;
end architecture;
