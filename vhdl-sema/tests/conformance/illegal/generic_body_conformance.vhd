-- The body of a generic subprogram repeats its declaration's generic and parameter lists.
package generic_bodies is
  function renamed generic (type t) (x : t) return t;
  function retyped generic (n : natural) return natural;
  function same generic (type t) (x : t) return t;
end package;

package body generic_bodies is
  function renamed generic (type u) (x : u) return u is
  begin
    return x;
  end function;
  function retyped generic (n : integer) return natural is
  begin
    return n;
  end function;
  function same generic (type t) (x : t) return t is
  begin
    return x;
  end function;
end package body;
