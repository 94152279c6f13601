-- Signal parts with indexes computed at run time below the first step, driven and read in the
-- frame form: a field's element, an element of an element, two run-time indexes, a record
-- copied from an element at a run-time index, words of a record holding an enumeration; ends
-- with an inner index outside its array.
library ieee;
use ieee.std_logic_1164.all;

entity deep is
end entity;

architecture a of deep is
  type state_t is (idle, busy, done);
  type bus_t is record
    data : std_logic_vector(7 downto 0);
    tag  : std_logic_vector(0 to 3);
  end record;
  type bus_array is array (natural range <>) of bus_t;
  type mem_t is array (0 to 3) of std_logic_vector(5 downto 0);
  type slot_t is record
    st : state_t;
    n  : integer range 0 to 99;
    v  : std_logic_vector(3 downto 0);
  end record;
  type slot_array is array (1 to 3) of slot_t;
  signal clk : std_logic := '0';
  signal s : bus_t := (data => (others => '0'), tag => "0000");
  signal lanes : bus_array(2 downto 0) := (others => (data => x"00", tag => "0000"));
  signal mem : mem_t := (others => (others => '0'));
  signal slots : slot_array := (others => (st => idle, n => 0, v => "0000"));
  signal copy : bus_t := (data => x"00", tag => "0000");
  signal step : natural := 0;
begin
  clk <= not clk after 5 ns when now < 200 ns;

  p : process (clk)
    variable i, j : integer := 0;
  begin
    if rising_edge(clk) then
      i := step mod 8;
      j := (step / 2) mod 4;
      s.data(i) <= not s.data(i);
      s.tag(j) <= s.data(i);
      lanes(j mod 3).data(i) <= '1';
      lanes(j mod 3).tag(3 - j) <= s.tag(j);
      mem(j)(i mod 6) <= not mem(j)(i mod 6);
      slots(j mod 3 + 1).v(j) <= '1';
      slots(j mod 3 + 1).n <= step;
      slots(j mod 3 + 1).st <= busy;
      copy <= lanes(j mod 3);
      report to_string(s.data) & " " & std_logic'image(s.data(i)) & " " & to_string(lanes(j mod 3).data) & " " &
             to_string(lanes(1).tag) & " " & std_logic'image(mem(j)(i mod 6)) & " " & to_string(mem(j)) & " " &
             integer'image(slots(j mod 3 + 1).n) & " " & state_t'image(slots(2).st) & " " &
             std_logic'image(slots(j mod 3 + 1).v(j)) & " " & to_string(copy.data) & " " & to_string(copy.tag);
      step <= step + 1;
      if step = 18 then
        i := 9;
      end if;
      lanes(1).data(i) <= '0';
    end if;
  end process;
end architecture;
