-- A handshake over a record signal: requests made by a procedure that drives and waits on
-- fields of its inout record parameter, answered by a responder; two requesters wait in the
-- same procedure at once.
library ieee;
use ieee.std_logic_1164.all;

package bus_pkg is
  type op_t is (idle, write_op, read_op);
  type op_vector is array (natural range <>) of op_t;
  function max_op(v : op_vector) return op_t;
  function max_int(v : integer_vector) return integer;
  subtype rop_t is max_op op_t;
  subtype rint is max_int integer;
  type sub_t is record
    count : rint;
    flag  : std_logic;
  end record;
  type trans_t is record
    rdy  : std_logic;
    ack  : std_logic;
    op   : rop_t;
    addr : rint;
    sub  : sub_t;
  end record;
  constant trans_init : trans_t := ('Z', 'Z', idle, integer'low, (0, 'Z'));
  procedure request(signal t : inout trans_t; o : op_t; a : integer; n : natural);
  procedure answer(signal t : inout trans_t; id : natural);
end package;

package body bus_pkg is
  function max_op(v : op_vector) return op_t is
    variable r : op_t := idle;
  begin
    for i in v'range loop
      if v(i) > r then r := v(i); end if;
    end loop;
    return r;
  end function;

  function max_int(v : integer_vector) return integer is
    variable r : integer := integer'low;
  begin
    for i in v'range loop
      if v(i) > r then r := v(i); end if;
    end loop;
    return r;
  end function;

  procedure request(signal t : inout trans_t; o : op_t; a : integer; n : natural) is
  begin
    t.op <= o;
    t.addr <= a;
    t.sub.count <= n;
    t.rdy <= '1';
    wait until t.ack = '1';
    t.rdy <= '0';
    if t.sub.flag = '1' then
      t.sub.count <= n + 100;
    end if;
    wait on t.ack;
    assert t.ack'event report "ack moved" severity note;
    wait until falling_edge(t.sub.flag) for 50 ns;
  end procedure;

  procedure answer(signal t : inout trans_t; id : natural) is
  begin
    wait until t.rdy = '1';
    report "responder " & integer'image(id) & ": op " & op_t'image(t.op) & " addr " &
           integer'image(t.addr) & " count " & integer'image(t.sub.count);
    t.sub.flag <= '1';
    wait for 3 ns;
    t.ack <= '1';
    wait until t.rdy = '0';
    report "responder " & integer'image(id) & ": count now " & integer'image(t.sub.count) &
           " last op " & op_t'image(t.op'last_value);
    t.ack <= '0' after 2 ns;
    t.sub.flag <= '0' after 5 ns;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.bus_pkg.all;

entity chain_records is
end entity;

architecture test of chain_records is
  signal bus_a, bus_b : trans_t := trans_init;
begin
  req_a : process
  begin
    for i in 1 to 3 loop
      request(bus_a, write_op, 16 * i, i);
      report "a: request " & integer'image(i) & " done, ack " & std_logic'image(bus_a.ack);
    end loop;
    request(bus_a, read_op, 7, 0);
    report "a: done";
    wait;
  end process;

  req_b : process
  begin
    wait for 1 ns;
    for i in 1 to 2 loop
      request(bus_b, read_op, -i, 10 + i);
      report "b: request " & integer'image(i) & " done";
    end loop;
    wait;
  end process;

  resp_a : process
  begin
    answer(bus_a, 1);
  end process;

  resp_b : process
  begin
    answer(bus_b, 2);
  end process;

  watch : process (bus_a.op, bus_b.sub.count)
  begin
    report "watch: op " & op_t'image(bus_a.op) & " b.count " & integer'image(bus_b.sub.count);
  end process;
end architecture;
