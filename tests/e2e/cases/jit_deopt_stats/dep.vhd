entity dep is end entity;
architecture a of dep is
  function walk(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in n downto 1 loop
      if i = 7 then report "seven: " & integer'image(s); end if;
      s := s + i;
    end loop;
    return s;
  end function;
begin
  p: process begin
    report integer'image(walk(12));
    report integer'image(walk(5));
    wait;
  end process;
end architecture;
