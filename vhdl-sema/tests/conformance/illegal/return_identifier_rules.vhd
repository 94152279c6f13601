-- A function with a return identifier takes its result's subtype from the context of each
-- call: a call elsewhere, or in a context whose subtype is not fully constrained, is refused.
-- The type mark of a return identifier must leave something to constrain.
package rid_funcs is
  function zeros return r of bit_vector;
  function clamp(x : integer) return r of integer;
end package;

package body rid_funcs is
  function zeros return r of bit_vector is
  begin
    return (r'range => '0');
  end function;
  function clamp(x : integer) return r of integer is
  begin
    return r'high;
  end function;
end package body;

use work.rid_funcs.all;
entity rid_calls is
end entity;

architecture a of rid_calls is
  subtype nibble is bit_vector(3 downto 0);
  constant c : bit_vector := zeros;
  procedure any(v : bit_vector) is
  begin
  end procedure;
  function twice return r of nibble;
  function twice return r of nibble is
  begin
    return "1111";
  end function;
begin
  process
    variable v : nibble;
    variable b : boolean;
  begin
    b := zeros = v;
    if clamp(3) > 2 then
      any(zeros);
    end if;
    v := bit_vector'(zeros);
    v := (zeros(3 downto 0));
    wait;
  end process;
end architecture;

package rid_marks is
  subtype nibble is bit_vector(3 downto 0);
  type pair is record
    a : bit_vector(1 downto 0);
    b : integer;
  end record;
  function fixed return r of nibble;
  function both return r of pair;
end package;

package body rid_marks is
  function fixed return r of nibble is
  begin
    return "0000";
  end function;
  function both return r of pair is
    variable v : r;
  begin
    return v;
  end function;
end package body;
