-- Procedures of a package taking inout records (integer, byte-array and integer-array fields
-- stored whole and by element): their direct forms work on copies written back at the end; a
-- record passed both as the inout record and by value, or as two inout records through a
-- caller the interpreter runs, stays with the interpreter. `fail_at` = 1 puts a field outside
-- its subtype inside a compiled call.
library ieee;
use ieee.std_logic_1164.all;
package inout_record_pkg is
  type acc_t is record
    sum : integer;
    n : natural;
    flags : std_logic_vector(3 downto 0);
    v : integer_vector(0 to 1);
  end record;
  procedure add(variable a : inout acc_t; x : integer);
  procedure add2(variable a : inout acc_t; variable b : inout acc_t; x : integer);
  procedure peek(variable a : inout acc_t; b : acc_t; x : integer);
end package;
package body inout_record_pkg is
  procedure add(variable a : inout acc_t; x : integer) is
  begin
    a.sum := a.sum + x;
    a.n := a.n + 1;
    a.v(a.n mod 2) := a.v(a.n mod 2) + x;
    if x mod 3 = 0 then
      a.flags := "1010";
    else
      a.flags(x mod 4) := '1';
    end if;
  end procedure;
  procedure add2(variable a : inout acc_t; variable b : inout acc_t; x : integer) is
  begin
    add(a, x);
    b.sum := b.sum - a.sum;
    b.n := a.n;
  end procedure;
  procedure peek(variable a : inout acc_t; b : acc_t; x : integer) is
  begin
    a.sum := a.sum + 1;
    a.n := b.sum mod 100 + x;
  end procedure;
end package body;
library ieee;
use ieee.std_logic_1164.all;
use work.inout_record_pkg.all;
entity inout_record_args is
  generic (fail_at : natural := 0);
end entity;
architecture a of inout_record_args is
begin
  run: process
    variable a, b : acc_t := (0, 0, "0000", (0, 0));
    variable s : integer := 0;
  begin
    for i in 1 to 40 loop
      add(a, i);
      add2(b, a, i);
      peek(a, a, i);
      peek(b, a, i);
      if fail_at = 1 and i = 33 then
        a.n := 0;
        b.n := 0;
        b.sum := -5;
        peek(a, b, -200);
      end if;
      s := (s + a.sum + a.n + b.sum + a.v(0) + b.v(1)) mod 100000;
      if i mod 10 = 5 then
        report integer'image(i) & ": " & integer'image(s) & " " & integer'image(a.n) & " " & to_string(a.flags) & " " & integer'image(b.n) & " " & to_string(b.flags);
      end if;
    end loop;
    wait;
  end process;
end architecture;
