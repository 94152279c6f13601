-- A store into a shared place bound to an inout record parameter that leaves its field's range:
-- the error is the interpreter's, at the same time and place.
package range_pkg is
  type cell_t is record
    hits : natural range 0 to 50;
    sum  : integer;
  end record;
  shared variable one : cell_t := (0, 0);
  procedure bump(c : inout cell_t; n : natural);
end package;

package body range_pkg is
  procedure bump(c : inout cell_t; n : natural) is
    variable acc : integer := 0;
  begin
    for i in 1 to n loop
      acc := acc + i mod 3;
    end loop;
    wait for 1 ns;
    c.sum := c.sum + acc;
    c.hits := c.hits + n;
  end procedure;
end package body;

use work.range_pkg.all;

entity bound_store_range is
end entity;

architecture sim of bound_store_range is
begin
  process
  begin
    for i in 1 to 20 loop
      bump(one, i);
      report "hits " & integer'image(one.hits) & ", sum " & integer'image(one.sum);
    end loop;
    wait;
  end process;
end architecture;
