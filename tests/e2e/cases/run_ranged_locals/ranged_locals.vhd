-- Counters whose subtype the parameter's length bounds: compiled for one length, other
-- lengths and a count past the range go to the interpreter (the last its range error).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity ranged_locals is
end entity;

architecture test of ranged_locals is
  function leading_zeros(input : std_ulogic_vector) return natural is
    variable cnt : natural range 0 to input'length;
  begin
    cnt := 0;
    for i in input'range loop
      if input(i) = '0' then
        cnt := cnt + 1;
      else
        exit;
      end if;
    end loop;
    return cnt;
  end function;

  function ones(input : std_ulogic_vector) return natural is
    variable cnt : integer range -1 to input'length - 1 := -1;
  begin
    for i in input'range loop
      if input(i) = '1' then
        cnt := cnt + 1;
      end if;
    end loop;
    return cnt + 1;
  end function;

  -- Counts one past the range: the interpreter's range error.
  function overrun(input : std_ulogic_vector) return natural is
    variable cnt : natural range 0 to input'length - 1;
  begin
    cnt := 0;
    for i in input'range loop
      if input(i) = '1' then
        cnt := cnt + 1;
      end if;
    end loop;
    return cnt;
  end function;

  signal v : std_ulogic_vector(31 downto 0);
  signal n, m : natural;
begin
  n <= leading_zeros(v);
  m <= ones(v);
  process
    variable w : std_ulogic_vector(7 downto 0);
  begin
    for k in 0 to 40 loop
      v <= std_ulogic_vector(shift_left(to_unsigned(1, 32), k mod 33)) or x"00000000";
      wait for 1 ns;
      report integer'image(k) & " zeros " & integer'image(n) & " ones " & integer'image(m);
    end loop;
    v <= (others => '0');
    wait for 1 ns;
    report "zeros " & integer'image(n) & " ones " & integer'image(m);
    w := "0001X011";
    report "short " & integer'image(leading_zeros(w)) & " " & integer'image(ones(w))
           & " " & integer'image(leading_zeros(w(3 downto 0))) & " " & integer'image(overrun(w));
    w := (others => '1');
    report "full " & integer'image(overrun(w));
    wait;
  end process;
end architecture;
