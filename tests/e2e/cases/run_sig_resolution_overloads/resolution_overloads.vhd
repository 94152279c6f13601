library ieee;
use ieee.std_logic_1164.all;
entity resolution_overloads is end entity;
architecture a of resolution_overloads is
  -- one name, three resolution functions: the resolved type picks one
  function pick(s : bit_vector) return bit is
  begin
    for i in s'range loop
      if s(i) = '1' then return '1'; end if;
    end loop;
    return '0';
  end function;
  function pick(s : integer_vector) return integer is
    variable r : integer := integer'low;
  begin
    for i in s'range loop
      if s(i) > r then r := s(i); end if;
    end loop;
    return r;
  end function;
  function pick(s : std_ulogic_vector) return std_ulogic is
    variable r : std_ulogic := '0';
  begin
    for i in s'range loop
      if s(i) = '1' then r := '1'; end if;
    end loop;
    return r;
  end function;
  subtype ack_t is pick integer range -1 to integer'high;
  subtype flag_t is pick bit;
  subtype slv_pick is (pick) std_ulogic_vector;
  signal ack : ack_t := -1;
  signal flag : flag_t;
  signal v : slv_pick(1 downto 0);
begin
  ack <= -1, 4 after 1 ns;
  ack <= 3, -1 after 2 ns;
  flag <= '0', '1' after 1 ns;
  flag <= '0';
  v <= "01", "10" after 1 ns;
  v <= "00";
  watch: process
  begin
    wait for 0 ns;
    for i in 1 to 3 loop
      report "ack=" & integer'image(ack) & " flag=" & bit'image(flag)
        & " v=" & std_ulogic'image(v(1)) & std_ulogic'image(v(0));
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
