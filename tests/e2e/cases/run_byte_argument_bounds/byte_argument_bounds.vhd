-- Byte-array arguments whose bounds come from the expression: the callee sees them.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity byte_argument_bounds is
end entity;

architecture a of byte_argument_bounds is
  type ctrl_t is record
    ev  : std_ulogic_vector(11 downto 4);
    up  : std_ulogic_vector(2 to 5);
    dbg : std_ulogic;
  end record;
  type rows_t is array (3 to 5) of std_ulogic_vector(7 downto 0);

  -- Folds the bounds into the result so that a wrong left bound or direction shows.
  function shape(v : std_ulogic_vector) return integer is
    variable n : integer := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then
        n := n + i;
      end if;
    end loop;
    if v'ascending then
      n := n + 1000;
    end if;
    return n * 100 + v'left;
  end function;

  signal ctrl : ctrl_t := ((others => '0'), "0000", '0');
  signal rows : rows_t := (others => x"00");
  signal a, b : std_ulogic_vector(7 downto 0) := (others => '0');
  signal s_and, s_not, s_x01, s_field, s_up, s_row, s_mix : integer := 0;
begin
  s_and   <= shape(a and b);
  s_not   <= shape(not a);
  s_x01   <= shape(to_x01(b));
  s_field <= shape(ctrl.ev);
  s_up    <= shape(ctrl.up);
  s_row   <= shape(rows(4));
  s_mix   <= shape(ctrl.ev xor rows(5));

  stim: process
  begin
    for k in 0 to 199 loop
      a <= std_ulogic_vector(to_unsigned((k * 37) mod 256, 8));
      b <= std_ulogic_vector(to_unsigned((k * 11) mod 256, 8));
      ctrl.ev <= std_ulogic_vector(to_unsigned((k * 5) mod 256, 8));
      ctrl.up <= std_ulogic_vector(to_unsigned(k mod 16, 4));
      rows(4) <= std_ulogic_vector(to_unsigned((k * 3) mod 256, 8));
      rows(5) <= std_ulogic_vector(to_unsigned((k * 7) mod 256, 8));
      wait for 1 ns;
      if k mod 50 = 49 then
        report integer'image(s_and) & " " & integer'image(s_not) & " " & integer'image(s_x01) & " " &
               integer'image(s_field) & " " & integer'image(s_up) & " " & integer'image(s_row) & " " &
               integer'image(s_mix);
      end if;
    end loop;
    wait;
  end process;
end architecture;
