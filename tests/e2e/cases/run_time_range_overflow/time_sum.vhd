-- TIME arithmetic beyond its range is TIME's range error, its operands shown in units.
entity time_sum is
  generic (product : boolean := false);
end entity;
architecture a of time_sum is
begin
  process
    variable t : time;
    variable third : time := time'high / 3;
  begin
    wait for 1 ns;
    if product then
      t := third * 4;
    else
      t := now + time'high;
    end if;
    report "t = " & time'image(t);
    wait;
  end process;
end architecture;
