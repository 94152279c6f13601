library ieee;
use ieee.std_logic_1164.all;
entity mix is end entity;
architecture a of mix is
  signal clk : std_logic := '0';
  signal bus8 : std_logic_vector(7 downto 0) := x"00";
  signal cnt : integer := 0;
  procedure wait_rise(signal c : std_logic) is
  begin
    wait until c'event and c = '1';
  end procedure;
  function show(signal v : std_logic_vector) return string is
  begin
    return "last_value=" & to_string(v'last_value) & " event=" & boolean'image(v'event)
      & " last_event=" & time'image(v'last_event);
  end function;
begin
  clk <= not clk after 5 ns when now < 40 ns;
  stim: process
  begin
    for i in 1 to 3 loop
      wait_rise(clk);
      bus8 <= std_logic_vector'(x"0" & std_logic_vector'("00" & clk & '1')) xor bus8;
      cnt <= cnt + 1;
    end loop;
    wait;
  end process;
  mon: process (bus8)
  begin
    report "bus8=" & to_string(bus8) & " " & show(bus8) & " bus8(0)'event=" & boolean'image(bus8(0)'event)
      & " bus8(1)'event=" & boolean'image(bus8(1)'event) & " slice'last_value=" & to_string(bus8(1 downto 0)'last_value);
  end process;
  edges: process
  begin
    wait until clk'stable(3 ns) and clk = '1';
    report "clk stable high, cnt=" & integer'image(cnt) & " cnt'last_active=" & time'image(cnt'last_active)
      & " clk'delayed(1 ns)=" & std_logic'image(clk'delayed(1 ns));
    if now > 30 ns then wait; end if;
  end process;
end architecture;
