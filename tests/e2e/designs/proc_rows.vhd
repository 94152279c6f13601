-- Whole std_logic_vector rows of an inout array and of local arrays read and written in a
-- procedure's loop, the locals declared afresh at each call; mode 1 ends on a row read at an
-- index outside, mode 2 on a row stored there.
library ieee;
use ieee.std_logic_1164.all;

entity rws is
  generic (mode : natural := 0);
end entity;

architecture a of rws is
  type mem_t is array (natural range <>) of std_logic_vector(3 downto 0);
  procedure turn(m : inout mem_t; k : integer) is
    variable t : mem_t(0 to 3) := (x"3", others => x"5");
    variable u : mem_t(1 to 2);
  begin
    for i in m'range loop
      m(i) := not m((i + k) mod 4);
      m(i)(k mod 4) := '0';
      if i > 0 then m(i - 1) := m(i) and m(i - 1); end if;
      t(i) := t(i) xor m(i);
    end loop;
    u(1 + k mod 2) := t(k);
    if mode = 1 and k = 2 then m(0) := m(k + 2); end if;
    if mode = 2 and k = 2 then m(k + 2) := m(0); end if;
    report to_string(m(0)) & " " & to_string(m(1)) & " " & to_string(m(2)) & " " & to_string(m(3)) & " " &
           to_string(t(0)) & " " & to_string(t(3)) & " " & to_string(u(1)) & " " & to_string(u(2));
  end procedure;
begin
  p : process
    variable m : mem_t(0 to 3) := (x"1", x"6", x"c", x"8");
  begin
    for k in 0 to 3 loop
      turn(m, k);
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
