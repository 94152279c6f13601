entity exponent is end entity;
architecture a of exponent is
begin
  p: process
    variable e : integer := -1;
  begin
    report "before";
    report integer'image(3 ** e);
    report "never: the process failed";
    wait;
  end process;
end architecture;
