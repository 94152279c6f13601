-- Element drives of arrays of scalars (integer, natural, real, std_logic, bit) by constant and
-- variable indexes, with and without delays, then a value outside the element subtype.
library ieee; use ieee.std_logic_1164.all;
entity top is generic (mode : integer := 0); end entity;
architecture a of top is
  type ints is array (0 to 3) of integer;
  type nats is array (1 to 4) of natural;
  type reals is array (3 downto 0) of real;
  signal s : ints := (others => 0);
  signal n : nats := (others => 1);
  signal r : reals := (others => 0.0);
  signal l : std_logic_vector(3 downto 0) := "0000";
  signal b : bit_vector(0 to 3) := "0000";
begin
  p: process
    variable k : integer := 2;
  begin
    s(k) <= 5;
    s(1) <= 7 after 1 ns;
    s(0) <= transport 9;
    n(k) <= 3 after 2 ns;
    r(k) <= 1.5 after 1 ns;
    l(k) <= '1';
    l(3) <= 'Z' after 1 ns;
    b(k) <= '1' after 1 ns;
    wait for 5 ns;
    report integer'image(s(0)) & integer'image(s(1)) & integer'image(s(2)) & " "
      & integer'image(n(2)) & " " & real'image(r(2)) & " " & to_string(l) & " " & to_string(b);
    if mode = 1 then k := 9; s(k) <= 1; end if;
    if mode = 2 then k := 0; n(k + 1) <= k - 1 after 1 ns; end if;
    if mode = 3 then k := 5; n(k) <= 1; end if;
    if mode = 4 then k := -1; l(k) <= '0' after 1 ns; end if;
    wait for 5 ns;
    report "end";
    wait;
  end process;
end architecture;
