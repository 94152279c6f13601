-- Record aggregates driven into whole record signals compile in the frame form: records of
-- std_ulogic fields (one byte per element) and records with an enumeration and an integer field
-- (a word per element), positional, named, `others` and qualified aggregates, with run-time
-- values, inertial and after a delay. An integer field outside its subtype fails at the drive.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity aggs is
end entity;

architecture a of aggs is
  type bus_t is record
    valid : std_logic;
    data : std_logic_vector(7 downto 0);
    tag : std_logic_vector(1 to 3);
  end record;
  type state_t is (idle, busy, done);
  type ctl_t is record
    state : state_t;
    count : integer range 0 to 20;
    flags : std_logic_vector(3 downto 0);
    last : std_logic;
  end record;
  signal clk : std_logic := '0';
  signal b : bus_t;
  signal c : ctl_t := (idle, 0, "0000", '0');
  signal n : unsigned(7 downto 0) := x"11";
begin
  clk <= not clk after 5 ns when now < 80 ns;

  p : process (clk)
  begin
    if rising_edge(clk) then
      b <= ('1', std_logic_vector(n), "X01");
      if n(0) = '1' then
        b <= (data => std_logic_vector(n + 3), tag => "ZZ1", others => 'Z') after 2 ns;
      end if;
      c <= (state => busy, count => c.count + 3, flags => std_logic_vector(n(3 downto 0)), last => n(7));
      if c.count > 5 then
        c <= ctl_t'(done, c.count + 4, "HL" & std_logic_vector(n(1 downto 0)), 'H');
      end if;
      n <= n + 7;
    end if;
  end process;

  watch : process (b, c)
  begin
    report to_string(b.valid) & " " & to_string(b.data) & " " & to_string(b.tag) & " | " &
           state_t'image(c.state) & " " & integer'image(c.count) & " " & to_string(c.flags) & " " &
           to_string(c.last);
  end process;
end architecture;
