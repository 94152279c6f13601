entity nowait is end entity;
architecture a of nowait is
begin
  p: process
    variable n : natural := 0;
  begin
    n := n + 1;
  end process;
end architecture;
