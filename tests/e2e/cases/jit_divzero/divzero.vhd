entity divzero is end entity;
architecture a of divzero is
begin
  p: process
    variable x : integer := 0;
  begin
    for k in 50 downto -5 loop
      for i in 1 to 3 loop
        x := x + 1000 / k;
      end loop;
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
