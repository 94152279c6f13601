-- A selected name whose prefix is an attribute giving an access to a protected type.
use std.reflection.all;

entity reflect_selected is
end entity;

architecture sim of reflect_selected is
begin
  process
    variable n : integer := 5;
    variable c : value_class;
  begin
    c := n'reflect.get_value_class;
    assert c = class_integer;
    wait;
  end process;
end architecture;
