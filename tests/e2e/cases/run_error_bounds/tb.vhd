-- Run-time errors that name a bound name the index, the whole range and the subtype.
entity alias_index is end;
architecture a of alias_index is
begin
  process
    variable d : bit_vector(7 downto 0) := x"A5";
    alias hi : bit_vector(0 to 3) is d(7 downto 4);
    variable j : integer := 3;
  begin
    report "hi(j) = " & bit'image(hi(j));
    j := j + 1;
    report "hi(j) = " & bit'image(hi(j));
    wait;
  end process;
end;

entity aggregate_target is end;
architecture a of aggregate_target is
begin
  process
    variable x, y : bit;
    variable k : integer := 4;
    constant z : bit_vector(1 to 3) := "101";
  begin
    (1 => x, 2 => y) := z;
    report "x " & bit'image(x) & ", y " & bit'image(y);
    (k => x) := z;
    wait;
  end process;
end;

use std.reflection.all;
entity mirror_index is end;
architecture a of mirror_index is
begin
  process
    variable s : string(1 to 3) := "abc";
    variable m : array_value_mirror;
  begin
    m := s'reflect.to_array;
    report "element 3: " & m.get(3).to_enumeration.image;
    report "element 4: " & m.get(4).to_enumeration.image;
    wait;
  end process;
end;

entity element_length is end;
architecture a of element_length is
  type rows is array (natural range <>) of bit_vector;
  subtype pair is rows(0 to 1)(3 downto 0);
  function make(n : integer) return rows is
    variable r : rows(0 to 1)(n - 1 downto 0);
  begin
    return r;
  end;
begin
  process
    variable x : pair;
  begin
    x := pair(make(4));
    report "four bits fit";
    x := pair(make(3));
    wait;
  end process;
end;
