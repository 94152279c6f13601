-- A waiting procedure with a byte-array local, called in a loop: once compiled, the work rule may
-- judge its resumes to go on interpreted, and a call that started in its code and suspended there
-- resumes in the interpreter from the words it kept at its wait.
library ieee;
use ieee.std_logic_1164.all;
entity resumed_kept_words is
  generic (rounds : natural := 2400);
end entity;
architecture a of resumed_kept_words is
  signal clk, d : std_logic := '0';
  procedure count_ones(signal c : in std_logic; signal x : in std_logic; constant mask : in std_logic_vector;
                       constant n : in natural; variable ones : inout integer) is
    variable seen : std_logic_vector(0 to 63) := (others => '0');
  begin
    for i in 0 to n - 1 loop
      wait until rising_edge(c);
      seen(i mod 64) := x;
      if seen(i mod 64) = mask(i mod mask'length) then
        ones := ones + 1;
      end if;
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns;
  d <= '1' after 33 ns, '0' after 120 ns, '1' after 400 ns;
  counter : process
    variable ones : integer := 0;
  begin
    for r in 1 to rounds loop
      count_ones(clk, d, "1011", 25, ones);
      if r mod 600 = 0 then
        report "round " & integer'image(r) & " ones " & integer'image(ones) & " at " & time'image(now);
      end if;
    end loop;
    std.env.finish;
  end process;
end architecture;
