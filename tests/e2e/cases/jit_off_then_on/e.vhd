entity e is
end entity;
architecture a of e is
begin
  process
    variable s : integer := 0;
  begin
    for i in 1 to 100 loop
      s := s + i;
    end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
