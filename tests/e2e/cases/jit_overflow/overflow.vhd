entity overflow is end entity;
architecture a of overflow is
begin
  -- The sum leaves the range of integer.
  p: process
    variable x : integer := 1;
  begin
    for k in 1 to 100 loop
      for i in 1 to 10 loop
        x := x + i * k * k * k * k;
      end loop;
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
