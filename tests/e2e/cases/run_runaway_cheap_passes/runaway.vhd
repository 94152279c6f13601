-- Processes that never wait, each pass cheap in operations but long in work: a loop of 1000
-- iterations, or arithmetic calls. Both stop on the operation budget, after their first report.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity runaway is
  generic (kind : natural := 0);
end entity;

architecture a of runaway is
begin
  inner_loop: if kind = 0 generate
    p: process
      variable x : integer := 0;
      variable n : natural := 0;
    begin
      if n = 0 then report "first pass of the loop"; end if;
      n := n + 1;
      for i in 1 to 1000 loop
        x := (x + i) mod 1000;
      end loop;
    end process;
  end generate;

  calls: if kind = 1 generate
    p: process
      variable a, b : unsigned(63 downto 0) := (others => '0');
      variable n : natural := 0;
    begin
      if n = 0 then report "first pass of the calls"; end if;
      n := n + 1;
      a := a + 1;
      b := resize(a * b, 64) + to_unsigned(n mod 1000, 64);
      b := shift_right(b, 3) + resize(a(31 downto 0) * a(31 downto 0), 64);
    end process;
  end generate;
end architecture;
