entity tb is
end entity;

architecture sim of tb is
  signal t : time := 0 fs;
begin
  process
  begin
    t <= 3 us;
    wait for 1 ns;
    t <= 250 ns;
    wait for 1 ns;
    t <= 2 ms;
    wait;
  end process;
end architecture;
