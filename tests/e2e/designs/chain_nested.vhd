-- Procedures that wait calling procedures that wait: a bus write that waits for clock edges
-- through a helper, a transaction request over a record signal handed to a toggle handshake
-- (fields as the inner call's signals), a value returned through an out parameter of the inner
-- call, a function called inside the inner call, and a report there that leaves both to the
-- interpreter.
library ieee;
use ieee.std_logic_1164.all;

package nest_pkg is
  function max_int(v : integer_vector) return integer;
  function next_of(x : integer; step : integer := 1) return integer;
  subtype rint is max_int integer;
  type trans_t is record
    rdy   : rint;
    ack   : rint;
    op    : rint;
    value : rint;
  end record;
  procedure wait_clocks(signal clk : in std_logic; n : natural);
  procedure bus_write(signal clk : in std_logic; signal addr, data : out integer; a, d : integer);
  procedure request(signal rdy : inout rint; signal ack : in rint);
  procedure get_value(signal t : inout trans_t; op : integer; variable v : out integer);
  procedure waited(signal clk : in std_logic; n : natural; variable cycles : inout natural);
  procedure serve(signal t : inout trans_t; signal clk : in std_logic);
end package;

package body nest_pkg is
  function max_int(v : integer_vector) return integer is
    variable r : integer := integer'low;
  begin
    for i in v'range loop
      if v(i) > r then r := v(i); end if;
    end loop;
    return r;
  end function;

  function next_of(x : integer; step : integer := 1) return integer is
  begin
    return (x + step) mod 2**30;
  end function;

  procedure wait_clocks(signal clk : in std_logic; n : natural) is
  begin
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
  end procedure;

  procedure bus_write(signal clk : in std_logic; signal addr, data : out integer; a, d : integer) is
  begin
    addr <= a;
    wait_clocks(clk, 1);
    data <= d;
    wait_clocks(clk, 2);
    addr <= 0;
  end procedure;

  procedure request(signal rdy : inout rint; signal ack : in rint) is
  begin
    rdy <= next_of(rdy);
    wait for 0 ns;
    wait until rdy = ack;
    if ack mod 3 = 0 then
      report "request: ack " & integer'image(ack);
    end if;
  end procedure;

  procedure get_value(signal t : inout trans_t; op : integer; variable v : out integer) is
  begin
    t.op <= op;
    request(t.rdy, t.ack);
    v := t.value;
  end procedure;

  procedure waited(signal clk : in std_logic; n : natural; variable cycles : inout natural) is
  begin
    wait_clocks(clk, n);
    cycles := cycles + n;
  end procedure;

  procedure serve(signal t : inout trans_t; signal clk : in std_logic) is
  begin
    wait until t.rdy /= t.ack;
    wait_clocks(clk, 1);
    t.value <= t.op * 10;
    t.ack <= t.rdy;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.nest_pkg.all;

entity chain_nested is
end entity;

architecture test of chain_nested is
  signal clk : std_logic := '0';
  signal addr, data : integer := 0;
  signal tr : trans_t := (0, 0, 0, 0);
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;

  writer : process
  begin
    for i in 1 to 3 loop
      bus_write(clk, addr, data, 16 * i, i);
    end loop;
    wait;
  end process;

  watch : process (addr, data)
  begin
    report "addr " & integer'image(addr) & " data " & integer'image(data);
  end process;

  client : process
    variable v : integer;
    variable cycles : natural := 0;
  begin
    for i in 1 to 5 loop
      get_value(tr, i, v);
      report "client: value " & integer'image(v);
      waited(clk, i mod 2 + 1, cycles);
    end loop;
    report "client: cycles " & integer'image(cycles);
    done <= true;
    wait;
  end process;

  server : process
  begin
    serve(tr, clk);
  end process;
end architecture;
