entity interleave is end entity;
architecture a of interleave is
begin
  fast: process
  begin
    for i in 1 to 4 loop
      report "fast " & integer'image(i);
      wait for 2 ns;
    end loop;
    report "fast is done";
    wait;
  end process;
  slow: process
    variable count : natural := 0;
  begin
    report "slow " & integer'image(count);
    count := count + 1;
    wait for 3 ns;
    if count = 3 then
      report "slow is done";
      wait;
    end if;
  end process;
end architecture;
