-- A package names itself inside its own declaration.
package util is
  type pair is record
    a, b : integer;
  end record;
  constant zero : util.pair := (0, 0);
  constant where : string := util'path_name;
  function first (p : util.pair) return integer;
end package;

package body util is
  function first (p : util.pair) return integer is
  begin
    return p.a + util.zero.b;
  end function;
end package body;
