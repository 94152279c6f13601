library ieee;
use ieee.std_logic_1164.all;
entity drv_off is end entity;
architecture a of drv_off is
  signal g : std_logic bus := 'Z';
  type pair is record
    n : integer;
    b : bit;
  end record;
  signal p : pair := (0, '0');
begin
  drive: process
    variable pd : pair;
  begin
    g <= '1';
    wait for 1 ns;
    report "on: driving=" & boolean'image(g'driving) & " driving_value=" & std_logic'image(g'driving_value);
    g <= null;
    p.b <= '1';
    wait for 1 ns;
    p.n <= 4;
    wait for 1 ns;
    pd := p'delayed(1 ns);
    report "p'last_event=" & time'image(p'last_event) & " p.b'last_event=" & time'image(p.b'last_event)
      & " p'delayed(1 ns).b=" & bit'image(pd.b) & " p'stable(2 ns)=" & boolean'image(p'stable(2 ns));
    report "off: driving=" & boolean'image(g'driving) & " g=" & std_logic'image(g);
    report "off: driving_value=" & std_logic'image(g'driving_value);
    wait;
  end process;
end architecture;
