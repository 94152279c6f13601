-- Waiting procedures storing into the shared places their inout record parameters are given:
-- fields, elements at run-time indexes, bytes of a vector field and its elements, whole records
-- from a constant and from a local; two processes calling with one element, others with another
-- element and with a whole variable; the values read back by the callee and by the processes.
library ieee;
use ieee.std_logic_1164.all;

package store_pkg is
  type vals_t is array (0 to 7) of integer;
  type cell_t is record
    hits  : natural range 0 to 50;
    sum   : integer;
    vals  : vals_t;
    flags : std_logic_vector(3 downto 0);
    mode  : boolean;
  end record;
  type cells_t is array (1 to 3) of cell_t;
  type bank_t is record
    tag   : integer;
    cells : cells_t;
  end record;
  constant cell_init : cell_t := (0, 0, (others => 0), "0000", false);
  constant cell_full : cell_t := (9, -9, (1, 2, 3, 4, 5, 6, 7, 8), "1111", true);
  shared variable one  : cell_t := cell_init;
  shared variable bank : bank_t := (5, (others => cell_init));
  procedure fill(signal clk : in std_logic; c : inout cell_t; n : natural);
  procedure renew(signal clk : in std_logic; c : inout cell_t; keep : boolean);
end package;

package body store_pkg is
  procedure fill(signal clk : in std_logic; c : inout cell_t; n : natural) is
  begin
    wait until rising_edge(clk);
    for i in 0 to 7 loop
      c.vals(i) := c.vals(i) + i * n;
    end loop;
    c.vals((n + 3) mod 8) := c.vals(n mod 8) - 1;
    c.hits := c.hits + 1;
    c.sum := c.sum + c.vals(n mod 8) + c.hits;
    if n mod 3 = 0 then
      c.flags := "1010";
    end if;
    c.flags(n mod 4) := '1';
    c.mode := not c.mode;
    wait until rising_edge(clk);
    c.sum := c.sum * 2 - c.vals(7);
  end procedure;

  -- Whole stores: a constant, then the value saved before, changed.
  procedure renew(signal clk : in std_logic; c : inout cell_t; keep : boolean) is
    variable saved : cell_t;
  begin
    saved := c;
    wait until rising_edge(clk);
    c := cell_full;
    c.vals(c.hits mod 8) := c.sum;
    wait until rising_edge(clk);
    if keep then
      saved.hits := saved.hits + 10;
      c := saved;
    end if;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.store_pkg.all;

entity bound_stores is
end entity;

architecture sim of bound_stores is
  signal clk : std_logic := '0';
  signal done_a, done_b : boolean := false;

  function image(c : cell_t) return string is
    variable s : string(1 to 4);
  begin
    for i in 3 downto 0 loop
      s(4 - i) := std_logic'image(c.flags(i))(2);
    end loop;
    return integer'image(c.hits) & " " & integer'image(c.sum) & " (" & integer'image(c.vals(0)) & " " &
           integer'image(c.vals(3)) & " " & integer'image(c.vals(7)) & ") " & s & " " & boolean'image(c.mode);
  end function;
begin
  clk <= not clk after 5 ns when now < 3 us;

  a: process
  begin
    for i in 1 to 6 loop
      fill(clk, one, i);
      fill(clk, bank.cells(2), i);
    end loop;
    report "a: one " & image(one) & ", cell 2 " & image(bank.cells(2));
    renew(clk, one, false);
    report "a: one renewed " & image(one);
    done_a <= true;
    wait;
  end process;

  b: process
  begin
    for i in 1 to 5 loop
      fill(clk, bank.cells(2), i + 4);
      fill(clk, bank.cells(3), i);
    end loop;
    renew(clk, bank.cells(3), true);
    report "b: cell 3 " & image(bank.cells(3));
    done_b <= true;
    wait;
  end process;

  over: process
  begin
    wait until done_a and done_b;
    report "over: one " & image(one) & ", cells " & image(bank.cells(1)) & " / " & image(bank.cells(2)) & " / " &
           image(bank.cells(3)) & ", tag " & integer'image(bank.tag);
    wait;
  end process;
end architecture;
