-- Report messages with to_string of std_logic, unsigned, signed and bit vectors (signals,
-- variables, slices, record fields) and the images of time values compile in
-- the frame form.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity vectors is
end entity;

architecture a of vectors is
  type dist is range 0 to 1e9 units mm; m = 1000 mm; km = 1000 m; end units;
  type pair is record
    tag : std_logic_vector(2 downto 0);
    n   : integer;
  end record;
  signal s : std_logic_vector(7 downto 0) := "01XZWLH-";
  signal clk : std_ulogic := '0';
begin
  clk <= not clk after 5 ns when now < 40 ns;

  p : process (clk)
    variable u : unsigned(3 downto 0) := "1110";
    variable i : signed(0 to 4) := "10011";
    variable b : bit_vector(1 to 3) := "110";
    variable r : pair := ("U0-", 7);
    variable d : dist := 2 km;
  begin
    if rising_edge(clk) then
      report "s=" & to_string(s) & " u=" & to_string(u) & " i=" & to_string(i) & " b=" & to_string(b) &
        " lo=" & to_string(s(3 downto 0)) & " r.tag=" & to_string(r.tag);
      report "now " & time'image(now) & " " & to_string(now - 25 ns) & " d=" & dist'image(d) & " " & to_string(d);
      u := u + 1;
      i := i - 3;
      b := b ror 1;
      d := d + 1 mm;
      s <= s(6 downto 0) & s(7);
    end if;
  end process;
end architecture;
