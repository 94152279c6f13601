-- Procedures taking out and inout records (integer, byte-array, integer-array and nested
-- record fields) called from a compiled process, from a procedure and from a function, each
-- passing a record variable, a parameter or a field of one: the callee writes a copy that is
-- written back after the call; an out record starts at its type's default. `fail_at` = 1 puts
-- a field outside its subtype inside a compiled call.
library ieee;
use ieee.std_logic_1164.all;
package record_out_pkg is
  type inner_t is record
    a : integer;
    b : std_logic_vector(3 downto 0);
  end record;
  type acc_t is record
    sum : integer;
    n : natural;
    flags : std_logic_vector(3 downto 0);
    v : integer_vector(0 to 1);
    inn : inner_t;
  end record;
  procedure add(variable a : inout acc_t; x : integer);
  procedure bump(variable q : inout inner_t; x : integer);
  procedure put(variable a : out acc_t; x : integer);
  procedure twice(variable a : inout acc_t; x : integer);
  procedure fill(variable a : out acc_t; variable c : out integer; x : integer);
  function total(x : integer) return integer;
  procedure dec(variable a : inout acc_t; x : integer);
end package;
package body record_out_pkg is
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
    bump(a.inn, x);
  end procedure;
  procedure bump(variable q : inout inner_t; x : integer) is
  begin
    q.a := q.a - x;
    q.b(x mod 4) := not q.b(x mod 4);
  end procedure;
  procedure put(variable a : out acc_t; x : integer) is
  begin
    a.sum := x;
    a.n := x mod 7 - a.n;
    a.inn.b := "0110";
    a.v(0) := x;
    a.v(1) := -x;
    a.inn.a := x mod 50;
  end procedure;
  procedure twice(variable a : inout acc_t; x : integer) is
    variable t : acc_t;
  begin
    add(a, x);
    t := a;
    add(t, x + 1);
    put(a, t.sum mod 1000);
    a.n := t.n;
  end procedure;
  procedure fill(variable a : out acc_t; variable c : out integer; x : integer) is
  begin
    c := x * 2;
    a.sum := x;
    a.n := x;
  end procedure;
  procedure dec(variable a : inout acc_t; x : integer) is
  begin
    a.sum := a.sum + x;
    a.n := a.n - x;
  end procedure;
  function total(x : integer) return integer is
    variable r : acc_t := (0, 0, "0000", (0, 0), (0, "0000"));
    variable c : integer;
  begin
    for i in 1 to x loop
      add(r, i);
      bump(r.inn, i);
    end loop;
    fill(r, c, x);
    return r.sum + r.n + c + r.v(1) mod 7;
  end function;
end package body;
library ieee;
use ieee.std_logic_1164.all;
use work.record_out_pkg.all;
entity record_out_args is
  generic (fail_at : natural := 0);
end entity;
architecture a of record_out_args is
begin
  run: process
    variable a, b : acc_t := (0, 0, "0000", (0, 0), (0, "0000"));
    variable s, c : integer := 0;
  begin
    for i in 1 to 30 loop
      twice(a, i);
      bump(a.inn, i);
      fill(b, c, i);
      dec(b, 1);
      s := (s + a.sum + a.n + b.sum + a.v(0) + a.inn.a + total(i mod 5) + c) mod 100000;
      if fail_at = 1 and i = 20 then
        b.n := 3;
        put(b, i);
        dec(b, 1);
        b.n := 3;
        dec(b, 4);
      end if;
      if i mod 5 = 0 then
        report integer'image(i) & ": " & integer'image(s) & " " & integer'image(a.n) & " " & to_string(a.flags) & " " & integer'image(b.n) & " " & to_string(b.inn.b) & " " & to_string(a.inn.b);
      end if;
    end loop;
    wait;
  end process;
end architecture;
