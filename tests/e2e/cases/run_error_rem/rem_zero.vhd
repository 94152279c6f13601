entity rem_zero is end entity;
architecture a of rem_zero is
begin
  p: process
    variable d : integer := 0;
  begin
    report "before";
    report integer'image(7 rem d);
    report "never: the process failed";
    wait;
  end process;
end architecture;
