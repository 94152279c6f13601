-- Matrices in procedure bodies: an array of std_logic_vector elements and a two-dimensional
-- integer array given inout, an array of integer arrays read and written a row at a time; ends on
-- an index outside an inout array's range.
library ieee;
use ieee.std_logic_1164.all;

entity mat is
end entity;

architecture a of mat is
  type mem_t is array (natural range <>) of std_logic_vector(7 downto 0);
  type grid_t is array (0 to 2, 0 to 3) of integer;
  type rows_t is array (0 to 3) of integer;
  type aoa_t is array (0 to 2) of rows_t;

  procedure fill(m : inout mem_t; g : inout grid_t; k : integer) is
  begin
    for i in m'range loop
      m(i) := m(i) xor std_logic_vector'(x"0f");
      m(i)(k mod 8) := '1';
    end loop;
    m(m'left) := m(m'right - k mod 2);
    for i in 0 to 2 loop
      for j in 0 to 3 loop
        g(i, j) := g(i, j) + i * 10 + j + k;
      end loop;
    end loop;
  end procedure;

  procedure rows(a : inout aoa_t; k : integer) is
    variable r : rows_t;
  begin
    r := a(k mod 3);
    for j in 0 to 3 loop
      r(j) := r(j) + k;
      a((k + 1) mod 3)(j) := a(k mod 3)(j) + j;
    end loop;
    a(k mod 3) := r;
  end procedure;

  procedure poke(m : inout mem_t; i : integer) is
  begin
    m(i) := x"aa";
  end procedure;
  signal sum : integer := 0;
  signal top : std_logic_vector(7 downto 0) := x"00";
begin
  p : process
    variable m : mem_t(0 to 3) := (x"00", x"11", x"22", x"33");
    variable g : grid_t := (others => (others => 0));
    variable a : aoa_t := (others => (others => 1));
    variable s : integer := 0;
  begin
    for k in 0 to 5 loop
      fill(m, g, k);
      rows(a, k);
      s := 0;
      for i in 0 to 2 loop
        for j in 0 to 3 loop
          s := s + g(i, j) + a(i)(j);
        end loop;
      end loop;
      sum <= s;
      top <= m(1);
      report to_string(m(0)) & " " & to_string(m(3)) & " " & integer'image(s);
      wait for 1 ns;
    end loop;
    poke(m, 2);
    report to_string(m(2));
    poke(m, 4);
    wait;
  end process;
end architecture;
