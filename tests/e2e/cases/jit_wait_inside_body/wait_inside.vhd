-- Processes whose only wait is at the top or in the middle of the body, reading elements of an
-- array signal at positions fixed and computed at run time: compiled, they leave at the wait
-- and come back after it; an element outside the array is reported as interpreted.
entity wait_inside is
end entity;
architecture a of wait_inside is
  type ints is array (0 to 7) of integer;
  signal s : ints := (others => 0);
  signal total : integer := 0;
  signal k : integer := 0;
begin
  g: for i in 1 to 7 generate
    p: process
    begin
      wait on s(i - 1);
      s(i) <= s(i - 1) + i after 1 ns;
    end process;
  end generate;
  -- Work before and after the wait.
  sum: process
    variable passes : natural := 0;
  begin
    total <= s(3) + s(7);
    wait on s(7);
    passes := passes + 1;
    if passes mod 2 = 0 then
      report "pass " & integer'image(passes) & " s(7) " & integer'image(s(7));
    end if;
  end process;
  driver: process
  begin
    for r in 1 to 6 loop
      s(0) <= r * 10;
      wait for 20 ns;
      report "round " & integer'image(r) & " last " & integer'image(s(7)) & " total " & integer'image(total);
    end loop;
    k <= 5;
    wait for 1 ns;
    k <= 9;
    wait;
  end process;
  reader: process
  begin
    wait on k;
    report "element " & integer'image(k) & " is " & integer'image(s(k));
  end process;
end architecture;
