entity range_error is end entity;
architecture a of range_error is
begin
  p: process
    variable x : natural := 100;
  begin
    for k in 1 to 100 loop
      for i in 1 to 3 loop
        x := x - 1;
      end loop;
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
