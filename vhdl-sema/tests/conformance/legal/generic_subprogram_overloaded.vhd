-- Instantiating a generic subprogram whose name is overloaded: the signature and the
-- overload set choose the generic one; FF is also a literal of CHARACTER.
package scaling is
  function scale (x : real) return real;
  function scale generic (k : integer) (x : integer) return integer;
  function scale3 is new scale [integer return integer] generic map (k => 3);
end package;

package body scaling is
  function scale (x : real) return real is
  begin
    return x;
  end function;
  function scale generic (k : integer) (x : integer) return integer is
  begin
    return k * x;
  end function;
end package body;

entity regs is
end entity;

architecture rtl of regs is
  procedure FF generic (type t) (signal q : out t; d : in t) is
  begin
    q <= d;
  end procedure;
  procedure FF_bit is new FF generic map (t => bit);
  signal q : bit;
begin
  process
  begin
    FF_bit(q, '1');
    wait;
  end process;
end architecture;
