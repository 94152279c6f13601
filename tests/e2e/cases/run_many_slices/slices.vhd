entity slices is end entity;
architecture a of slices is
begin
  tick: process
    variable n : natural := 0;
  begin
    if n mod 1000 = 0 then
      report "step " & integer'image(n);
    end if;
    n := n + 1;
    wait for 1 ns;
  end process;
end architecture;
