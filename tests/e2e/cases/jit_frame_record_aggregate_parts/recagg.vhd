-- Record aggregates driven in compiled code into parts of signals: elements of arrays of records
-- at static and run-time indexes, a record field of such an element, elements of a record of
-- words, and whole record ports over part of their actual; ends on an index out of range.
library ieee;
use ieee.std_logic_1164.all;

package recs is
  type bus_t is record
    valid : std_logic;
    data  : std_logic_vector(7 downto 0);
    tag   : std_logic_vector(0 to 2);
  end record;
  type bus_array is array (natural range <>) of bus_t;
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.recs.all;

entity stage is
  generic (k : natural);
  port (clk : in std_logic; i : in bus_t; o : out bus_t);
end entity;

architecture a of stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if i.valid = '1' then
        o <= (valid => '1', data => i.data xor x"0f", tag => i.tag) after 1 ns;
      else
        o <= (i.valid, i.data, tag => "00" & std_logic'val(k mod 2 + 2));
      end if;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.recs.all;

entity recagg is
end entity;

architecture a of recagg is
  type state_t is (idle, busy, done);
  type inner_t is record
    a : std_logic;
    b : std_logic_vector(3 downto 0);
  end record;
  type port_t is record
    f : inner_t;
    n : std_logic_vector(1 downto 0);
  end record;
  type port_array is array (0 to 2) of port_t;
  type slot_t is record
    st : state_t;
    n  : integer range 0 to 99;
    v  : std_logic_vector(3 downto 0);
  end record;
  type slot_array is array (1 to 3) of slot_t;
  signal clk : std_logic := '0';
  signal lanes : bus_array(0 to 3) := (others => (valid => '0', data => x"00", tag => "000"));
  signal chain : bus_array(0 to 2);
  signal ports : port_array := (others => (f => (a => '0', b => "0000"), n => "00"));
  signal slots : slot_array := (others => (st => idle, n => 0, v => "0000"));
  signal step : natural := 0;
begin
  clk <= not clk after 5 ns when now < 200 ns;

  s0 : entity work.stage generic map (k => 0) port map (clk, lanes(1), chain(0));
  s1 : entity work.stage generic map (k => 1) port map (clk, chain(0), chain(1));
  s2 : entity work.stage generic map (k => 2) port map (clk, chain(1), chain(2));

  p : process (clk)
    variable i : integer := 0;
    variable x : std_logic_vector(7 downto 0) := x"00";
  begin
    if rising_edge(clk) then
      i := step mod 4;
      x := std_logic_vector(to_unsigned(step * 37 mod 256, 8));
      lanes(i) <= (valid => x(0), data => x, tag => x(3 downto 1));
      lanes(3) <= (x(7), not x, "1" & x(1 downto 0)) after 2 ns;
      ports(i mod 3).f <= (a => x(2), b => x(7 downto 4));
      ports(2 - i mod 3) <= (f => (x(0), x(3 downto 0)), n => x(5 downto 4));
      slots(i mod 3 + 1) <= (st => state_t'val(step mod 3), n => step, v => x(4 downto 1));
      report to_string(lanes(i).data) & " " & to_string(lanes(3).tag) & " " & std_logic'image(lanes(1).valid) &
             " " & to_string(chain(2).data) & " " & to_string(chain(1).tag) & " " &
             std_logic'image(ports(i mod 3).f.a) & " " & to_string(ports(0).f.b) & " " & to_string(ports(2).n) &
             " " & state_t'image(slots(i mod 3 + 1).st) & " " & integer'image(slots(2).n) & " " &
             to_string(slots(3).v);
      step <= step + 1;
      if step = 17 then
        i := 4;
      end if;
      lanes(i) <= (valid => '0', data => x"ff", tag => "111");
    end if;
  end process;
end architecture;
