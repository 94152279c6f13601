-- Record interfaces driven whole through signal parameters by procedures, as bus-functional
-- models drive them: aggregates of scalar and vector fields, `others` fills, package record
-- constants, nested records, records inside a record signal, transport and computed delays, a
-- procedure that does not wait. Generic `which` ends the run on an error after the drives
-- before it took effect: 1 a negative computed delay, 2 a field value out of its subtype, 3 a
-- vector field of another length.
library ieee;
use ieee.std_logic_1164.all;
package bus_pkg is
  type req_t is record
    valid : std_logic;
    addr : std_logic_vector(7 downto 0);
    data : integer range 0 to 999;
  end record;
  type pair_t is record
    head : req_t;
    tag : natural;
    last : boolean;
  end record;
  constant req_idle_c : req_t := ('0', x"00", 0);
  constant req_probe_c : req_t := ('H', x"c3", 17);
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.bus_pkg.all;
entity param_record_drives is
  generic (which : natural := 0);
end;
architecture a of param_record_drives is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal r1, r2 : req_t := req_idle_c;
  signal pr : pair_t := (req_idle_c, 0, false);
  signal q : std_logic_vector(3 downto 0) := "0000";

  procedure send(signal clk : in std_logic; signal r : inout req_t; n : natural; gap : time) is
  begin
    for i in 1 to n loop
      r <= (valid => '1', addr => x"3c", data => i * 3);
      wait until rising_edge(clk);
      r <= req_idle_c after gap;
      wait until rising_edge(clk);
      r <= transport ('Z', (others => 'L'), i) after gap * 2;
      wait until rising_edge(clk);
      if i = 2 then
        case which is
          when 1 => r <= req_probe_c after gap - 10 ns;
          when 2 => r <= (valid => '1', addr => x"01", data => i * 600);
          when 3 => r <= (valid => '1', addr => x"0" & (1 to i => '1'), data => 1);
          when others => null;
        end case;
      end if;
      r <= (data => 5 + i, valid => '-', addr => (others => '-')) after 1 ns;
      wait until rising_edge(clk);
    end loop;
    r <= ('X', (others => 'Z'), 999);
  end procedure;

  procedure nest(signal clk : in std_logic; signal p : out pair_t; n : natural) is
  begin
    for i in 1 to n loop
      p <= ((valid => '1', addr => x"a5", data => i), i + 100, i mod 2 = 0);
      wait until rising_edge(clk);
      p.head <= req_probe_c after 3 ns;
      wait until rising_edge(clk);
    end loop;
  end procedure;

  -- It does not wait: its drives take effect when its caller waits.
  procedure set_bus(signal r : out req_t; signal s : out std_logic_vector(3 downto 0); x : natural) is
  begin
    r <= (valid => '1', addr => x"5a", data => x);
    s <= "1010";
    s(0) <= '1' after 1 ns;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  done <= true after 190 ns;

  p1 : process
  begin
    send(clk, r1, 3, 2 ns);
    wait;
  end process;

  p2 : process
  begin
    nest(clk, pr, 3);
    wait;
  end process;

  p3 : process (clk)
    variable k : natural := 0;
  begin
    if rising_edge(clk) then
      k := k + 7;
      set_bus(r2, q, k mod 999);
    end if;
  end process;

  mon : process (r1, r2, pr, q)
  begin
    report "r1=" & std_logic'image(r1.valid) & " " & to_string(r1.addr) & " " & integer'image(r1.data)
      & " r2=" & std_logic'image(r2.valid) & " " & integer'image(r2.data) & " q=" & to_string(q)
      & " pr=" & std_logic'image(pr.head.valid) & " " & to_string(pr.head.addr) & " "
      & integer'image(pr.head.data) & " " & integer'image(pr.tag) & " " & boolean'image(pr.last);
  end process;
end;
