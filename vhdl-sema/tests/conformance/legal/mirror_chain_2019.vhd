-- Methods with arguments at the end of a chain of mirrors: `'reflect` gives a value mirror,
-- `to_array` an array value mirror, `get(i)` the mirror of one element; a subtype mirror too.
use std.reflection.all;

entity mirror_chain is
end entity;

architecture sim of mirror_chain is
  type arr is array (0 to 7) of integer;
begin
  process
    variable s : arr := (others => 3);
    variable e : value_mirror;
    variable n : index;
  begin
    e := s'reflect.to_array.get(4);
    assert s'reflect.to_array.get(4).to_integer.value = 3;
    n := arr'reflect.to_array.length(1);
    n := s'reflect.to_array.get_subtype_mirror.length;
    wait;
  end process;
end architecture;
