-- A range failure in one process ends its cycle there: the processes woken by the same edge that
-- come after it do not run (their reports do not appear), compiled or interpreted.
entity fail_cycle is end entity;
architecture a of fail_cycle is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 100 ns;
  a1: process (clk)
    variable n : natural := 3;
  begin
    if clk = '1' then
      n := n - 1;
      report "a1 " & integer'image(n);
    end if;
  end process;
  b1: process (clk)
    variable m : integer := 0;
  begin
    if clk = '1' then
      m := m + 1;
      report "b1 " & integer'image(m);
    end if;
  end process;
  c1: process
  begin
    report "c1";
    wait until clk = '1';
  end process;
end architecture;
