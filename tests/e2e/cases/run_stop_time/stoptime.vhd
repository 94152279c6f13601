entity stoptime is end entity;
architecture a of stoptime is
begin
  tick: process
    variable n : natural := 0;
  begin
    report "tick " & integer'image(n);
    n := n + 1;
    wait for 1 ns;
  end process;
end architecture;
