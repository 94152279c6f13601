entity jloop is end entity;
architecture a of jloop is
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 20000 loop
      for i in 0 to 999 loop
        s := (s + i * k) mod 1000003;
      end loop;
    end loop;
    report "s=" & integer'image(s);
    wait;
  end process;
end architecture;
