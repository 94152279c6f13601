entity prof is end entity;
architecture a of prof is
  function twice(x : integer) return integer is
  begin
    return 2 * x;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for i in 1 to 100 loop
      s := s + twice(i);
    end loop;
    report "s=" & integer'image(s);
    wait for 1 ns;
    report "again";
    wait;
  end process;
end architecture;
