-- 'LAST_VALUE of a record and of arrays is made of each element's own last value, not of the
-- whole signal's value before its last change; the same through a signal parameter.
library ieee;
use ieee.std_logic_1164.all;
entity last_value is end entity;
architecture a of last_value is
  type rec is record x : integer; y : bit; end record;
  signal r : rec := (1, '0');
  signal v : bit_vector(0 to 2) := "000";
  signal l : std_logic_vector(3 downto 0) := "0000";
  procedure show(signal s : in std_logic_vector) is
  begin
    report "through a parameter: " & to_string(s'last_value);
  end procedure;
begin
  process
    variable rv : rec;
  begin
    wait for 1 ns;
    r.x <= 256;
    v(0) <= '1';
    l(0) <= '1';
    wait for 1 ns;
    r.y <= '1';
    v(2) <= '1';
    l(3) <= 'Z';
    wait for 1 ns;
    r.x <= 257;
    l(0) <= 'H';
    wait for 1 ns;
    rv := r'last_value;
    report "r'last_value=(" & integer'image(rv.x) & "," & bit'image(rv.y) & ")";
    report "v'last_value=" & to_string(v'last_value) & " v=" & to_string(v);
    report "l'last_value=" & to_string(l'last_value) & " l=" & to_string(l);
    show(l);
    wait;
  end process;
end architecture;
