entity overflow is end entity;
architecture a of overflow is
begin
  p: process
    variable i : integer := integer'high - 1;
  begin
    i := i + 1;
    report "i is " & integer'image(i);
    wait for 1 ns;
    i := i + 1;
    report "never";
    wait;
  end process;
end architecture;
