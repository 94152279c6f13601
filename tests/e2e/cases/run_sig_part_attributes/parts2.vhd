library ieee;
use ieee.std_logic_1164.all;
entity parts2 is end entity;
architecture a of parts2 is
  type rec is record
    a : std_logic_vector(3 downto 0);
    n : integer;
  end record;
  signal r : rec := ("0000", 0);
  signal v : std_logic_vector(7 downto 0) := (others => '0');
begin
  drv: process
  begin
    v(3 downto 0) <= "1010";
    r.a <= "0001";
    wait for 1 ns;
    report "v(3 downto 0)'driving=" & boolean'image(v(3 downto 0)'driving)
      & " v(3 downto 0)'driving_value=" & to_string(v(3 downto 0)'driving_value)
      & " r.a'driving_value=" & to_string(r.a'driving_value)
      & " r.a'active=" & boolean'image(r.a'active)
      & " r'last_event=" & time'image(r'last_event)
      & " r.n'last_event=" & time'image(r.n'last_event)
      & " v(5)'last_event=" & time'image(v(5)'last_event)
      & " v(1)'last_event=" & time'image(v(1)'last_event);
    r.n <= 7;
    wait for 0 ns;
    report "r.n'active=" & boolean'image(r.n'active) & " r.a'active=" & boolean'image(r.a'active)
      & " r'active=" & boolean'image(r'active) & " r.a(0)'event=" & boolean'image(r.a(0)'event)
      & " r.n'event=" & boolean'image(r.n'event) & " r'event=" & boolean'image(r'event);
    wait;
  end process;
end architecture;
