-- 64 instances of one process of about 450 operations each, far below the work threshold
-- the case sets: together they pass it, and the instances after that share one compile.
entity cell is
  generic (seed : integer := 1);
end entity;
architecture a of cell is
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 20 loop
      for i in 0 to 9 loop
        s := (s + i * k + seed) mod 1009;
      end loop;
    end loop;
    assert s = 569 report "s = " & integer'image(s) severity failure;
    wait;
  end process;
end architecture;
entity many is end entity;
architecture a of many is
begin
  g: for n in 1 to 64 generate
    c: entity work.cell generic map (seed => 1);
  end generate;
  done: process
  begin
    wait for 1 ns;
    report "done";
    wait;
  end process;
end architecture;
