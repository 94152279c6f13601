entity real_overflow is end entity;
architecture a of real_overflow is
begin
  p: process
    variable x : real := 1.0e308;
  begin
    report "before";
    x := x * 10.0;
    report "never: the process failed";
    wait;
  end process;
end architecture;
