entity index_err is end entity;
architecture a of index_err is
  type int_array is array (natural range <>) of integer;
  function sum_shifted(v : int_array; k : integer) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i + k);
    end loop;
    return s;
  end function;
begin
  p: process
    variable v : int_array(0 to 3) := (1, 2, 3, 4);
    variable w : int_array(0 to 3);
  begin
    report "sum=" & integer'image(sum_shifted(v, 0));
    for i in 0 to 4 loop
      w(i) := v(i mod 4) * 2;
    end loop;
    wait;
  end process;
end architecture;
