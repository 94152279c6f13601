-- Integer actuals of numeric_std functions outside the formal's subtype (NATURAL or INTEGER),
-- reached through a wide vector, so that the value fits the vector but not the formal. `shape`
-- picks how the actual is made; each loop runs a few in-range rounds before the wide one.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity native_formals is
  generic (shape : natural := 0; base : integer := 305419896);
end entity;
architecture a of native_formals is
  function wide (x : integer) return integer is
  begin
    return x * 16 + 9;
  end function;
begin
  p: process
    variable u, r : unsigned(39 downto 0) := (others => '0');
    variable s : signed(39 downto 0) := (others => '0');
    variable b : boolean;
    variable n : integer := base;
  begin
    for i in 0 to 3 loop
      n := base / 16 ** (3 - i);
      case shape is
        when 0 => r := u + (n * 16 + 9);                    -- "+", NATURAL formal
        when 1 => r := to_unsigned(n * 16 + 9, 40);         -- NATURAL formal
        when 2 => s := to_signed(-(n * 16 + 9), 40);        -- INTEGER formal, below its range
        when 3 => b := u = n * 16 + 9;                      -- comparison with a NATURAL
        when 4 => s := s - (n * 16 + 9);                    -- INTEGER formal of "-"
        when 5 => b := n * 16 + 9 < s;                      -- comparison, integer on the left
        when others => r := to_unsigned(wide(n), 40);       -- a function result
      end case;
      report integer'image(i) & " " & to_hstring(r) & " " & to_hstring(s) & " " & boolean'image(b);
    end loop;
    wait;
  end process;
end architecture;
