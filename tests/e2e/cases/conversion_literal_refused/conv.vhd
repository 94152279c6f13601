-- A literal converts only to a numeric type; the last two conversions are fine.
entity conv is end entity;
architecture a of conv is
  type color is (red, green);
  type rec is record x : integer; end record;
  type int_array1 is array (1 to 3) of integer;
  constant c1 : color := color(1.5);
  constant c2 : time := time(1.5);
  constant c3 : rec := rec(1);
  constant c4 : int_array1 := int_array1(1000000);
  constant ok1 : integer := integer(1.5);
  constant ok2 : real := real(2);
begin
end architecture;
