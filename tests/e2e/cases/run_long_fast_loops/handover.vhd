-- Loops long enough to be counted and handed over in pieces: the results are the whole loops'.
entity handover is end entity;
architecture a of handover is
begin
  process
    variable x, y : integer := 0;
  begin
    for i in 1 to 300000 loop
      x := (x * 31 + i) mod 1000003;
      if x mod 7 = 0 then y := y + 1; end if;
    end loop;
    for i in 200000 downto -100000 loop
      x := (x + i) mod 999983;
      y := y + (x mod 3);
    end loop;
    report "x = " & integer'image(x) & " y = " & integer'image(y);
    wait;
  end process;
end architecture;
