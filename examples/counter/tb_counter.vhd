-- Drives the counter for 25 clock cycles and checks that it wraps.
entity tb_counter is
end entity tb_counter;

architecture sim of tb_counter is
  constant period : time := 10 ns;
  signal clk   : bit := '0';
  signal reset : bit := '1';
  signal count : natural range 0 to 9;
begin
  dut : entity work.counter
    generic map (limit => 10)
    port map (clk => clk, reset => reset, count => count);

  clock : process
  begin
    for i in 1 to 50 loop
      wait for period / 2;
      clk <= not clk;
    end loop;
    wait;
  end process clock;

  check : process
  begin
    wait until clk = '1';
    reset <= '0';
    for i in 1 to 12 loop
      wait until clk = '1';
    end loop;
    assert count = 1 report "the counter did not wrap at 10" severity error;
    report "count after 12 cycles: " & integer'image(count);
    wait;
  end process check;
end architecture sim;
