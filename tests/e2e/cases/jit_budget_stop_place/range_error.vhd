-- A loop of reports that the step budget stops: the last report before the stop is the same
-- compiled and interpreted.
entity range_error is end entity;
architecture a of range_error is
begin
  p: process
    variable n : natural := 2;
  begin
    while true loop
      n := n + 1;
      report "n is " & integer'image(n);
    end loop;
  end process;
end architecture;
