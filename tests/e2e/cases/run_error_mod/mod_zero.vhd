entity mod_zero is end entity;
architecture a of mod_zero is
begin
  p: process
    variable d : integer := 0;
  begin
    report "before";
    report integer'image(7 mod d);
    report "never: the process failed";
    wait;
  end process;
  later: process
  begin
    wait for 1 ns;
    report "never: the run stopped";
    wait;
  end process;
end architecture;
