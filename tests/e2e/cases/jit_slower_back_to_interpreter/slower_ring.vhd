-- A ring of processes whose compiled activations cost more than interpreted ones (each wait has
-- a condition, tested through the runtime): sampled activations send its body back to the
-- interpreter mid-run, and the run goes on alike.
entity slower_ring is
  generic (N : positive := 200; ROUNDS : positive := 3000);
end entity;
architecture a of slower_ring is
  type ints is array (0 to N - 1) of integer;
  signal s : ints := (others => 0);
begin
  p0: process
    variable r : natural := 0;
  begin
    s(0) <= (s(N - 1) + 1) mod 1000000 after 1 fs;
    wait on s(N - 1);
    r := r + 1;
    if r mod 1000 = 0 then
      report "rounds " & integer'image(r) & " token " & integer'image(s(N - 1));
    end if;
    if r = ROUNDS then
      wait;
    end if;
  end process;
  g: for i in 1 to N - 1 generate
    p: process
    begin
      wait until s(i - 1) /= s(i);
      s(i) <= s(i - 1) after 1 fs;
    end process;
  end generate;
end architecture;
