-- Procedures that wait, shaped like a verification library's models: calls with STRING
-- arguments (literals, concatenations with to_string and 'image, parameters passed on), array
-- and record locals, `now`, std_match, 'stable and 'quiet in conditions, elements at variable
-- indexes. Compiled code hands each such operation to the interpreter and goes on. `fail_at`
-- ends the run on an error after an effect: in a callee after its report (1), in a condition
-- (2), in an assignment (3), or on a report that stops the run (4).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package counter_pkg is
  type counter_t is protected
    procedure add(n : natural);
    impure function value return natural;
  end protected;
end package;

package body counter_pkg is
  type counter_t is protected body
    variable count : natural := 0;
    procedure add(n : natural) is
    begin
      count := count + n;
    end procedure;
    impure function value return natural is
    begin
      return count;
    end function;
  end protected body;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.counter_pkg.all;

package log_pkg is
  constant ID_BFM : natural := 3;
  constant ID_SEQ : natural := 5;
  shared variable alerts, frames : counter_t;
  procedure log(id : natural; msg : string; scope : string := "TB");
  procedure alert(msg : string; scope : string);
  procedure check_value(value, exp : std_logic_vector; msg : string; scope : string);
  procedure parity(v : std_logic_vector; p : out std_logic);
  procedure bump(n : inout integer; by : integer);
  procedure fetch(v : std_logic_vector; i : integer; bit_out : out std_logic);
  procedure fatal(msg : string; scope : string);
end package;

package body log_pkg is
  procedure log(id : natural; msg : string; scope : string := "TB") is
  begin
    report "[" & integer'image(id) & "] " & scope & ": " & msg;
  end procedure;

  procedure alert(msg : string; scope : string) is
  begin
    alerts.add(1);
    report scope & ": " & msg & " (alert " & to_string(alerts.value) & ")" severity warning;
  end procedure;

  procedure check_value(value, exp : std_logic_vector; msg : string; scope : string) is
  begin
    if std_match(value, exp) then
      log(ID_BFM, "check ok: " & msg, scope);
    else
      alert(msg & ": " & to_string(value) & " /= " & to_string(exp), scope);
    end if;
  end procedure;

  procedure parity(v : std_logic_vector; p : out std_logic) is
    variable x : std_logic := '0';
  begin
    for i in v'range loop
      x := x xor v(i);
    end loop;
    p := x;
  end procedure;

  procedure bump(n : inout integer; by : integer) is
  begin
    n := n + by;
  end procedure;

  -- Logs, then reads an element that may be out of range: the error comes after the report.
  procedure fetch(v : std_logic_vector; i : integer; bit_out : out std_logic) is
  begin
    log(ID_BFM, "fetch " & integer'image(i), "fetch");
    bit_out := v(i);
  end procedure;

  -- Stops the run: nothing after the failure is made.
  procedure fatal(msg : string; scope : string) is
  begin
    report scope & ": " & msg severity failure;
    report "after the failure";
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.counter_pkg.all;
use work.log_pkg.all;

entity handed_ops is
  generic (fail_at : natural := 0);
end;

architecture a of handed_ops is
  type frame_t is record
    bits : std_logic_vector(9 downto 0);
    count : natural;
    tag : string(1 to 4);
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal tx_a, tx_b : std_logic := '1';
  signal quiet_sig : std_logic := '0';
  signal pattern : std_logic_vector(5 downto 2) := "1011";
  signal mirror : std_logic_vector(2 to 5);

  -- A serial transmitter: a start bit, eight data bits, a stop bit, one clock edge each.
  procedure uart_send(constant data : std_logic_vector(7 downto 0); signal clk : in std_logic;
                      signal tx : out std_logic; constant scope : string) is
    variable bits : std_logic_vector(9 downto 0);
    variable fr : frame_t := ((others => '0'), 0, "none");
    variable sent : natural := 0;
    variable idx : integer := 0;
    variable par, b : std_logic;
    variable t0 : time;
    variable ones, last : integer := 0;
    variable empty : std_logic_vector(1 to 0);
  begin
    t0 := now;
    log(ID_BFM, "send " & to_string(data) & " at " & time'image(now), scope);
    bits := '1' & data & '0';
    fr.bits := bits;
    fr.tag := scope(scope'left to scope'left + 3);
    parity(data, par);
    if std_match(data, "1-------") then
      log(ID_BFM, "high bit set, parity " & std_logic'image(par), scope);
    end if;
    for i in 0 to 9 loop
      tx <= bits(i);
      idx := 9 - i;
      b := fr.bits(idx);
      fr.bits(idx) := not b;
      bump(sent, 1);
      wait until rising_edge(clk);
    end loop;
    fr.count := sent;
    frames.add(1);
    check_value(fr.bits, not bits, "inverted frame", scope);
    check_value(data, "0000----", "low nibble only", scope);
    if now - t0 > 96 ns then
      log(ID_BFM, "slow frame of " & to_string(fr.count) & " bits, " & fr.tag, scope);
    end if;
    if quiet_sig'stable(5 ns) and quiet_sig'quiet then
      log(ID_BFM, "line quiet", scope);
    end if;
    -- Loops over the ranges of arrays the frame holds.
    for i in bits'range loop
      if bits(i) = '1' then
        ones := ones + 1;
      end if;
    end loop;
    for i in fr.bits'reverse_range loop
      last := last * 2 + i;
    end loop;
    for i in empty'range loop
      ones := ones + 100;
    end loop;
    for i in 0 to data'length - 1 loop
      last := last + i;
    end loop;
    log(ID_BFM, "ones " & to_string(ones) & ", last " & to_string(last), scope);
    if fail_at = 1 and scope = "TX_B" then
      fetch(bits, 10, b);
    end if;
    if fail_at = 2 and scope = "TX_B" then
      if bits(idx + 11) = '1' then
        log(ID_BFM, "unreachable", scope);
      end if;
    end if;
    if fail_at = 3 and scope = "TX_B" then
      bits(idx - 1) := '0';
    end if;
    if fail_at = 4 and scope = "TX_B" then
      fatal("stop at " & to_string(now), scope);
      log(ID_BFM, "after the stop", scope);
    end if;
  end procedure;

  -- Elements of signal parameters at indexes known at run time, read and driven.
  procedure scan(signal bus_in : in std_logic_vector; signal lanes : out std_logic_vector;
                 signal clk : in std_logic) is
    variable n : natural := 0;
    variable v : std_logic;
    variable j : integer;
  begin
    for i in bus_in'range loop
      v := bus_in(i);
      lanes(i) <= not v;
      if bus_in(i) = '1' then
        n := n + 1;
      end if;
      wait until rising_edge(clk);
    end loop;
    -- A loop whose condition the interpreter evaluates at its head, each time round.
    j := bus_in'left;
    while j >= bus_in'right and bus_in(j) = '1' loop
      j := j - 1;
    end loop;
    log(ID_SEQ, "scanned " & to_string(n) & " ones of " & integer'image(bus_in'length) & ", first zero at " &
        integer'image(j), "scan");
  end procedure;

begin
  clk <= not clk after 5 ns when not done;
  quiet_sig <= '1' after 193 ns, '0' after 213 ns;

  pa : process
  begin
    uart_send(x"A5", clk, tx_a, "TX_A");
    uart_send(x"03", clk, tx_a, "TX_A");
    wait for 50 ns;
    uart_send(x"81", clk, tx_a, "TX_A");
    wait for 20 ns;
    done <= true;
    report "alerts " & to_string(alerts.value) & ", frames " & to_string(frames.value);
    wait;
  end process;

  pb : process
  begin
    wait for 15 ns;
    uart_send(x"0C", clk, tx_b, "TX_B0");
    uart_send(x"FF", clk, tx_b, "TX_B");
    wait;
  end process;

  pc : process
  begin
    wait for 30 ns;
    scan(pattern, mirror, clk);
    pattern <= "0110";
    scan(pattern, mirror, clk);
    report "mirror " & to_string(mirror);
    wait;
  end process;

  watch : process (tx_a, tx_b)
  begin
    report "lines " & std_logic'image(tx_a) & std_logic'image(tx_b);
  end process;
end;
