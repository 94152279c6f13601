entity th is end entity;
architecture a of th is
  signal s : bit;
begin
  -- A wait or a transaction due after TIME'HIGH never comes; NOW never passes it.
  p: process begin
    wait for 1 ns;
    s <= '1' after time'high;
    wait for time'high;
    report "never resumed at " & time'image(now);
    wait;
  end process;
  q: process begin
    wait for time'high;
    report "at " & time'image(now);
    wait for 0 ns;
    report "a delta later at " & time'image(now);
    wait for 1 fs;
    report "never at " & time'image(now);
    wait;
  end process;
  r: process (s) begin
    if s = '1' then report "s changed at " & time'image(now); end if;
  end process;
end architecture;
