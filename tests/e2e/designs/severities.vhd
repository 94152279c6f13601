entity severities is end entity;
architecture a of severities is
begin
  p: process
    variable n : integer := 3;
  begin
    report "a note";
    report "a warning" severity warning;
    assert n = 3 report "never: the condition holds" severity failure;
    assert n > 5 report "n is not above 5" severity note;
    assert n < 0;
    wait for 1 ns;
    report "an error" severity error;
    wait for 1 ns;
    report "still running at 2 ns";
    assert false report "a failure stops the run" severity failure;
    report "never: the failure stopped the process";
    wait;
  end process;
  q: process
  begin
    wait for 3 ns;
    report "never: the run stopped at 2 ns";
    wait;
  end process;
end architecture;
