-- Overloaded uninstantiated subprograms in one package: the generic map chooses between generic
-- lists that differ, the signature between parameter profiles that differ.
package p is
  function f generic (type t) parameter (x : t) return integer;
  function f generic (type t; type u) parameter (x : t; y : u) return integer;
  function g generic (type t) parameter (x : t) return integer;
  function g generic (type t) parameter (x : t; y : integer) return integer;
end package;
package body p is
  function f generic (type t) parameter (x : t) return integer is
  begin
    return 1;
  end function;
  function f generic (type t; type u) parameter (x : t; y : u) return integer is
  begin
    return 2;
  end function;
  function g generic (type t) parameter (x : t) return integer is
  begin
    return 3;
  end function;
  function g generic (type t) parameter (x : t; y : integer) return integer is
  begin
    return 4 + y;
  end function;
end package body;

use work.p.all;
entity overloads is end entity;
architecture a of overloads is
  function f1 is new f generic map (t => integer);
  function f2 is new f generic map (t => integer, u => bit);
  function f3 is new f generic map (boolean, character);
  function g1 is new g [integer return integer] generic map (t => integer);
  function g2 is new g [integer, integer return integer] generic map (t => integer);
begin
  process begin
    report "f1=" & integer'image(f1(5)) & " f2=" & integer'image(f2(5, '1')) &
      " f3=" & integer'image(f3(true, 'c'));
    report "g1=" & integer'image(g1(5)) & " g2=" & integer'image(g2(5, 1));
    wait;
  end process;
end architecture;
