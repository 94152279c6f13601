-- Actuals that select an element or a slice of a signal whose elements are records of
-- resolved fields: bound errors name the index and the prefix's range.
package p is
  function rmax (s : integer_vector) return integer;
  subtype int_max is rmax integer;
  type rec is record
    a : int_max;
    b : int_max;
  end record;
  type arr is array (natural range <>) of rec;
  procedure bump (signal r : inout rec; v : integer);
  procedure bump_all (signal r : inout arr; v : integer);
end package;

package body p is
  function rmax (s : integer_vector) return integer is
    variable m : integer := integer'low;
  begin
    for i in s'range loop
      if s(i) > m then m := s(i); end if;
    end loop;
    return m;
  end function;

  procedure bump (signal r : inout rec; v : integer) is
  begin
    r.a <= v;
    r.b <= v + 1;
    wait for 1 ns;
  end procedure;

  procedure bump_all (signal r : inout arr; v : integer) is
  begin
    for i in r'range loop
      r(i).a <= v + i;
    end loop;
    wait for 1 ns;
  end procedure;
end package body;

use work.p.all;
entity parts is
  generic (n : integer := 3; fault : natural := 0);
end entity;

architecture a of parts is
  signal s : arr(n - 1 downto 0);
begin
  main : process
  begin
    case fault is
      when 0 =>
        bump(s(1), 10);
        bump_all(s(2 downto 1), 20);
        report "s(1) = (" & integer'image(s(1).a) & ", " & integer'image(s(1).b) & "), s(2).a = "
          & integer'image(s(2).a);
      when 1 => bump(s(n), 1);
      when others => bump_all(s(n downto 1), 1);
    end case;
    wait;
  end process;
end architecture;
