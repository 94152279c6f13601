-- Errors of rules that --compat lowers, met in the copy that an instance of a generic package
-- or subprogram makes, keep their rule: --compat accepts them there as where they are written.
use std.textio.all;
package gp is
  generic (n : natural);
  pure function f return natural;
  function g return integer;
end package;
package body gp is
  pure function f return natural is
    variable l : line;
  begin
    write(l, string'("f writes"));
    writeline(output, l);
    return n;
  end function;
  function g return integer is
    type m is array (0 to 3) of bit_vector(7 downto 0);
    variable v : m;
  begin
    return v(n)'left;
  end function;
end package body;

package gi is new work.gp generic map (n => 5);

package picks is
  function pick generic (n : natural) parameter (x : bit_vector(0 to 3)) return bit;
end package;
package body picks is
  function pick generic (n : natural) parameter (x : bit_vector(0 to 3)) return bit is
  begin
    return x(n);
  end function;
end package body;

entity ginst is
  generic (far : boolean := false);
end entity;
use work.picks.all;
architecture a of ginst is
  function pick9 is new pick generic map (n => 9);
begin
  process
  begin
    report integer'image(work.gi.f) & " " & integer'image(work.gi.g);
    if far then
      report bit'image(pick9("0101"));
    end if;
    wait;
  end process;
end architecture;
