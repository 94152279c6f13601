-- A type declared with a null range keeps it: no value belongs to it.
entity nr is end entity;
architecture a of nr is
  type my_int is range 10 to 5;
  type my_real is range 1.0 to 0.0;
begin
  p: process
    variable j : my_int;
  begin
    report my_int'image(my_int'left) & " " & my_int'image(my_int'right) & " " &
           boolean'image(my_int'ascending);
    report my_real'image(my_real'left) & " " & my_real'image(my_real'right);
    j := 7;
    report "accepted";
    wait;
  end process;
end architecture;
