entity range_err is end entity;
architecture a of range_err is
  type int_array is array (natural range <>) of integer;
  subtype small is integer range 0 to 100;
begin
  p: process
    variable a : int_array(1 to 8) := (10, 20, 30, 40, 50, 60, 70, 80);
    variable s : small := 0;
    variable seen : natural := 0;
  begin
    for i in a'range loop
      seen := i;
      s := s + a(i);
    end loop;
    report "not reached";
    wait;
  end process;
  q: process
  begin
    wait for 1 ns;
    report "q after the failure";
    wait;
  end process;
end architecture;
