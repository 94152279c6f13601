-- Element drives of logic arrays repeated across activations: a ring through a resolved vector,
-- copies into an unresolved vector and a bit vector, two processes driving one resolved element,
-- constant and computed indexes, inertial replacement, transport, a delta drive; at last a value
-- outside the element subtype, read from another signal's element by a statement that ran before
-- with a good one.
library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  type x01s is array (0 to 3) of X01;
  signal s : std_logic_vector(0 to 7) := (0 => '1', others => '0');
  signal c : std_ulogic_vector(7 downto 0) := (others => 'U');
  signal b : bit_vector(1 to 8) := (others => '0');
  signal w : std_logic_vector(3 downto 0) := (others => 'Z');
  signal m : std_logic_vector(0 to 3) := (others => '1');
  signal x : x01s := (others => 'X');
  signal step : integer := 0;
begin
  g: for i in 1 to 7 generate
    p: process (s(i - 1)) begin s(i) <= s(i - 1) after 1 ns; end process;
    q: process (s(i)) begin c(7 - i) <= transport s(i) after 2 ns; end process;
  end generate;
  p0: process (s(7)) begin s(0) <= not s(7) after 1 ns; end process;
  bits: process (step) begin
    b(step mod 8 + 1) <= '1';
    b(8) <= '0' after 1 ns;
  end process;
  d1: process (step)
    variable k : integer := 0;
  begin
    w(k) <= '1';
    w(2) <= 'H' after 1 ns;
    w(2) <= 'L' after 2 ns;
    w(3) <= m(step mod 4);
    k := (k + 1) mod 2;
  end process;
  d2: process (step) begin
    w(0) <= '0';
    w(3) <= m(0);
  end process;
  e: process (m(2)) begin x(1) <= m(2); end process;
  tick: process begin
    for j in 1 to 5 loop
      wait for 3 ns;
      step <= step + 1;
      m(step mod 4) <= '0';
    end loop;
    wait for 1 ns;
    report to_string(w) & " " & to_string(b) & " " & std_ulogic'image(x(1)) & std_ulogic'image(x(0));
    wait for 6 ns;
    m(2) <= 'Z';
    wait for 1 ns;
    std.env.finish;
  end process;
  watch: process begin
    for r in 1 to 4 loop
      wait for 5 ns;
      report to_string(s) & " " & to_string(c);
    end loop;
    wait;
  end process;
end architecture;
