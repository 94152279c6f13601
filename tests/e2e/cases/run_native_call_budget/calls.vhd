-- A loop of numeric_std or std_logic_1164 calls in one activation, one kind of call per value of
-- `kind`: each call counts its work in the step budget, compiled or interpreted, and 3000 calls
-- on 32 elements run out of a budget they would fit in at one operation per call.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity native_budget is
  generic (kind : natural := 0);
end entity;

architecture a of native_budget is
begin
  p: process
    variable u : unsigned(31 downto 0) := x"00000005";
    variable v : unsigned(31 downto 0) := x"00000100";
    variable s, t : std_logic_vector(31 downto 0) := x"0000FFFF";
    variable w : unsigned(39 downto 0);
    variable n : integer := 0;
    variable b : std_logic;
  begin
    report "kind " & integer'image(kind);
    for i in 1 to 3000 loop
      case kind is
        when 0 => u := u + 1;
        when 1 => if u < v then n := n + 1; end if;
        when 2 => n := to_integer(u);
        when 3 => w := resize(u, 40);
        when 4 => s := s xor t;
        when 5 => u := to_unsigned(i, 32);
        when others => b := and s;
      end case;
    end loop;
    report "finished";
    wait;
  end process;
end architecture;
