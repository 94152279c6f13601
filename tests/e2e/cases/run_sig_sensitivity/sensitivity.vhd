library ieee;
use ieee.std_logic_1164.all;
entity sensitivity is end entity;
architecture a of sensitivity is
  signal a, b : std_logic := '0';
  signal n : integer := 0;
  signal y, z : std_logic;
begin
  a <= '1' after 1 ns, '0' after 3 ns;
  b <= '1' after 2 ns;
  n <= 4 after 4 ns;
  -- the list names a only: b changing alone does not run it
  only_a: process (a)
  begin
    report "only_a: a=" & std_logic'image(a) & " b=" & std_logic'image(b);
  end process;
  -- every signal it reads
  all_read: process (all)
    function twice(k : integer) return integer is begin return 2 * k; end function;
  begin
    y <= a and b;
    if twice(n) > 5 then z <= '1'; else z <= '0'; end if;
  end process;
  watch: process (y, z)
  begin
    if y /= 'U' then
      report "y=" & std_logic'image(y) & " z=" & std_logic'image(z);
    end if;
  end process;
end architecture;
