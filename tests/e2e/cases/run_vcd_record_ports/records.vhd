-- Record signals and record ports of instances in a VCD: every element under the scope of its
-- record, for a record held as one signal and for one held as a signal per element (resolved
-- elements of several kinds), and for the ports over each.
library ieee;
use ieee.std_logic_1164.all;
package types is
  function resolve_max(s : integer_vector) return integer;
  subtype integer_max is resolve_max integer;
  type trans_t is record
    rdy  : integer_max;
    ack  : integer_max;
    data : std_logic_vector;
  end record;
  subtype trans8_t is trans_t(data(7 downto 0));
  type plain_t is record
    valid : std_logic;
    data  : std_logic_vector(3 downto 0);
  end record;
end package;
package body types is
  function resolve_max(s : integer_vector) return integer is
    variable r : integer := integer'low;
  begin
    for i in s'range loop
      if s(i) > r then r := s(i); end if;
    end loop;
    return r;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.types.all;
entity vc is
  port (trans : inout trans8_t; p : in plain_t);
end entity;
architecture a of vc is
begin
  process
  begin
    trans.ack <= 0;
    trans.data <= (others => 'Z');
    wait until trans.rdy = 1;
    trans.ack <= 1;
    wait;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.types.all;
entity tb is
end entity;
architecture sim of tb is
  signal rec : trans8_t;
  signal pl : plain_t := ('0', "0000");
begin
  u : entity work.vc port map (trans => rec, p => pl);
  process
  begin
    rec.rdy <= 0;
    rec.ack <= 0;
    rec.data <= x"A5";
    wait for 1 us;
    rec.rdy <= 1;
    pl.data <= "1010";
    wait;
  end process;
end architecture;
