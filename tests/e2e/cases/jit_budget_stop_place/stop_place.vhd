-- A loop of reports that the step limit stops past the share compiled code runs: the last report
-- before the stop is the same compiled and interpreted, also where a runtime call gives its
-- operation back (the fault variants).
entity stop_place is end entity;
architecture a of stop_place is
begin
  p: process
    variable n : natural := 0;
  begin
    while true loop
      for k in 1 to 100 loop
        n := n + 1;
      end loop;
      report "n is " & integer'image(n);
    end loop;
  end process;
end architecture;
