entity div_err is end entity;
architecture a of div_err is
  type int_array is array (natural range <>) of integer;
begin
  p: process
    variable a : int_array(0 to 4) := (4, 3, 2, 1, 0);
    variable r : integer := 0;
    variable done : natural := 0;
  begin
    for i in a'range loop
      r := r + 100 / a(i);
      done := done + 1;
    end loop;
    wait;
  end process;
end architecture;
