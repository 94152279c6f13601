package gp is
  function twice generic (type t) parameter (x : t; y : t) return t;
  function swap_first generic (type t) parameter (a, b : t; first : boolean) return t;
  function swap_first generic (type t) parameter (a : t) return t;
  -- An instance in the package of a generic whose body is in the package body.
  function twice_int is new twice generic map (t => integer);
end package;
package body gp is
  function twice generic (type t) parameter (x : t; y : t) return t is
  begin
    return y;
  end function;
  function swap_first generic (type t) parameter (a, b : t; first : boolean) return t is
  begin
    if first then return a; else return b; end if;
  end function;
  function swap_first generic (type t) parameter (a : t) return t is
  begin
    return a;
  end function;
end package body;
use work.gp.all;
entity tb is
end entity;
architecture sim of tb is
  -- The signature chooses between two generic overloads by their number of parameters.
  function pick2 is new swap_first[integer, integer, boolean return integer] generic map (t => integer);
  function pick1 is new swap_first[integer return integer] generic map (t => integer);
begin
  process
  begin
    report "twice_int=" & integer'image(twice_int(21, 22));
    report "pick=" & integer'image(pick2(4, 5, false)) & " " & integer'image(pick1(9));
    wait;
  end process;
end architecture;
