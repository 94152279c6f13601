-- An element association whose choices cover several elements evaluates an expression that
-- calls an impure function or allocates once for each element.
package ids is
  impure function next_id return integer;
  type int_ptr is access integer;
  type ptr_pair is array (0 to 1) of int_ptr;
end package;
package body ids is
  type counter is protected
    impure function bump return integer;
  end protected;
  type counter is protected body
    variable n : integer := 0;
    impure function bump return integer is begin n := n + 1; return n; end function;
  end protected body;
  shared variable c : counter;
  impure function next_id return integer is begin return c.bump; end function;
end package body;

use work.ids.all;
entity run_aggregate_each_element is end entity;
architecture a of run_aggregate_each_element is
  type quad is record
    a, b, c, d : integer;
  end record;
  type arr is array (0 to 3) of integer;
  type nested is array (0 to 1) of arr;
  function image(q : quad) return string is
  begin
    return integer'image(q.a) & "," & integer'image(q.b) & "," & integer'image(q.c) & "," & integer'image(q.d);
  end function;
  function image(r : arr) return string is
  begin
    return integer'image(r(0)) & "," & integer'image(r(1)) & "," & integer'image(r(2)) & "," & integer'image(r(3));
  end function;
  constant q1, q2 : quad := (others => next_id);
  constant q3 : quad := (a | c => next_id, others => 0);
  constant r1 : arr := (others => next_id);
  constant r2 : arr := (1 => 100, others => next_id);
  constant r3 : arr := (0 to 2 => next_id + 1000, 3 => 0);
  constant n1 : nested := (others => (others => next_id));
  signal s : quad := (a => 0, others => next_id);
begin
  process
    variable v : arr := (1 | 3 => next_id, others => -1);
    variable p : ptr_pair := (others => new integer'(7));
  begin
    report "q1=" & image(q1) & " q2=" & image(q2) & " q3=" & image(q3);
    report "r1=" & image(r1) & " r2=" & image(r2) & " r3=" & image(r3);
    report "n1=" & image(n1(0)) & ";" & image(n1(1));
    report "s=" & image(s) & " v=" & image(v);
    p(0).all := 8;
    report "p(0)=" & integer'image(p(0).all) & " p(1)=" & integer'image(p(1).all);
    for i in 1 to 2 loop
      v := (others => next_id);
      report "loop " & integer'image(i) & ": " & image(v);
    end loop;
    wait;
  end process;
end architecture;
