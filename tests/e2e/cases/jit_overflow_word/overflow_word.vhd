entity overflow_word is end entity;
architecture a of overflow_word is
begin
  -- An intermediate product overflows the machine word.
  q: process
    variable x : integer := 1;
  begin
    for k in 1 to 100 loop
      for i in 1 to 10 loop
        x := (i * k * k * k * k * k * k * k * k * k * k) mod 1000;
      end loop;
    end loop;
    report "not reached";
    wait;
  end process;
end architecture;
