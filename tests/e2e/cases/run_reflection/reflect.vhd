use std.reflection.all;
entity reflect is end entity;
architecture a of reflect is
  subtype small is integer range 10 downto 1;
  type color is (red, green, blue);
  type pair is record x : integer; name : string(1 to 3); end record;
begin
  p: process
    variable v : small := 3;
    variable c : color := green;
    variable r : pair := (7, "abc");
    variable vm : integer_value_mirror;
    variable sm : integer_subtype_mirror;
    variable em : enumeration_subtype_mirror;
    variable rm : record_value_mirror;
    variable am : array_value_mirror;
    variable g1, g2 : subtype_mirror;
  begin
    vm := v'reflect.to_integer;
    sm := vm.get_subtype_mirror;
    report "image " & vm.image & " low " & integer'image(sm.low.value)
      & " high " & integer'image(sm.high.value) & " length " & index'image(sm.length)
      & " ascending " & boolean'image(sm.ascending);
    report "same left " & boolean'image(sm.left = sm.left) & " name " & sm.simple_name;
    g1 := integer'reflect; g2 := integer'reflect;
    report "interned " & boolean'image(g1 = g2) & " class "
      & type_class'image(g1.get_type_class);
    em := c'reflect.to_enumeration.get_subtype_mirror;
    report "literal " & em.enumeration_literal("BLUE").image & " "
      & integer'image(em.enumeration_literal(0).pos);
    em := character'reflect.to_enumeration;
    report "char " & integer'image(em.enumeration_literal("'a'").pos);
    rm := r'reflect.to_record;
    report "record " & rm.get_subtype_mirror.element_name(1) & " "
      & rm.get("x").to_integer.image;
    am := r.name'reflect.to_array;
    report "array " & index'image(am.get_subtype_mirror.length) & " "
      & am.get(2).to_enumeration.image;
    report "bad " & string'(integer'reflect.to_enumeration.simple_name);
    wait;
  end process;
end architecture;
