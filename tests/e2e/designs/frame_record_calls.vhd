-- A function whose local array of records keeps it in the frame form, returning records to
-- direct code: a process's assignment, a procedure's direct form and a function's (which gives
-- such calls to the interpreter). `fail_at` = 1 makes a result field fall outside its subtype
-- inside a call.
library ieee;
use ieee.std_logic_1164.all;
entity frame_record_calls is
  generic (fail_at : natural := 0);
end entity;
architecture a of frame_record_calls is
  type pair_t is record
    x : integer;
    n : natural;
    l : std_logic_vector(3 downto 0);
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function mk(p : pair_t; by : integer) return pair_t is
    variable a : rec_arr := (others => p);
  begin
    if by mod 2 = 0 then
      return p;
    end if;
    return (x => a(1).x + by, n => p.n + by, l => not p.l);
  end function;
  procedure upd(variable q : inout pair_t; i : integer) is
  begin
    q := mk(q, i);
    q.x := q.x mod 1000;
  end procedure;
  function twice(p : pair_t; i : integer) return integer is
    variable t : pair_t;
  begin
    t := mk(p, i);
    return t.x + t.n;
  end function;
begin
  p: process
    variable q, r : pair_t := (1, 8, "0101");
    variable s : integer := 0;
  begin
    for i in 1 to 20 loop
      q := mk(q, i);
      if fail_at = 1 and i = 9 then
        q := mk(q, -101);
      end if;
      upd(r, i + 1);
      s := (s + twice(q, i) + r.n) mod 100000;
      if i mod 4 = 0 then
        report integer'image(q.x) & " " & integer'image(q.n) & " " & to_string(q.l) & " " & integer'image(r.x) & " " & integer'image(s);
      end if;
    end loop;
    wait;
  end process;
end architecture;
