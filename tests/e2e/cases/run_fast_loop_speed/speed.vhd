entity speed is end entity;
architecture a of speed is
  type int_array is array (natural range <>) of integer;
begin
  p: process
    variable v : int_array(0 to 999);
    variable s : integer := 0;
  begin
    for k in 1 to 1000 loop
      for i in v'range loop v(i) := i * k mod 7; s := s + v(i); end loop;
    end loop;
    report "s=" & integer'image(s);
    wait;
  end process;
end architecture;
