library ieee;
use ieee.std_logic_1164.all;

entity tb is
end entity;

architecture sim of tb is
  type one_t is record
    b : std_logic;
  end record;
  type flags_t is record
    ack  : std_logic;
    data : std_logic_vector(3 downto 0);
    addr : std_logic_vector(1 downto 0);
  end record;
  type bus_t is record
    data : std_logic_vector(3 downto 0);
    addr : std_logic_vector(1 downto 0);
  end record;
  -- A record of one std_logic field, read in a process.
  signal s : one_t := (b => '0');
  -- `others` over array fields of different lengths: each field gives its own subtype.
  constant c1 : bus_t := (others => (others => '0'));
  constant c2 : flags_t := (ack => '1', others => (others => '1'));
  signal f : flags_t := (ack => '0', others => (others => 'Z'));
begin
  s.b <= '1' after 1 ns;
  process (s)
  begin
    report "s.b = " & std_logic'image(s.b);
  end process;
  process
  begin
    report to_string(c1.data) & " " & to_string(c1.addr);
    report std_logic'image(c2.ack) & " " & to_string(c2.data) & " " & to_string(c2.addr);
    report std_logic'image(f.ack) & " " & to_string(f.data) & " " & to_string(f.addr);
    f <= (ack => '1', others => (others => 'H'));
    wait for 0 ns;
    report std_logic'image(f.ack) & " " & to_string(f.data) & " " & to_string(f.addr);
    wait;
  end process;
end architecture;
