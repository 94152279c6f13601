-- A body that does not repeat its declaration: the error is at the differing parameter.
package p is
  function f (a : integer; b : integer := 1; c : bit) return integer;
end package;

package body p is
  function f (a : integer; b : integer := 2; c : bit) return integer is
  begin
    return a + b;
  end function;
end package body;
