entity deltas is end entity;
architecture a of deltas is
begin
  p: process
  begin
    report "start";
    wait for 0 ns;
    report "one delta later";
    wait for 0 ns;
    report "two deltas later";
    wait for 1 ns;
    report "the next time step";
    wait for 0 ns;
    report "its first delta";
    wait;
  end process;
  q: process
  begin
    wait for 0 ns;
    report "q in the first delta";
    wait;
  end process;
end architecture;
