-- LINE writes of function results whose length differs from call to call.
use std.textio.all;

entity open_writes is
  generic (which : natural := 0);
end entity;

architecture a of open_writes is
  -- A run of n copies of c; "" for n = 0. The local's length follows n.
  function fill(c : character; n : natural) return string is
    variable r : string(1 to maximum(1, n));
  begin
    if n = 0 then
      return "";
    end if;
    for i in 1 to n loop
      r(i) := c;
    end loop;
    if which = 1 and n = 4 then
      r(n + 1) := c;  -- index error inside the callee
    end if;
    return r;
  end function;

  -- The same, with a note for n = 4 (a callee that may report).
  function fill_noted(c : character; n : natural) return string is
    variable r : string(1 to maximum(1, n));
  begin
    if n = 0 then
      return "";
    end if;
    for i in 1 to n loop
      r(i) := c;
    end loop;
    assert n /= 4 report "four" severity note;
    return r;
  end function;

  procedure indent(variable l : inout line; constant first, rest : natural; constant text : string) is
    constant s : string(1 to l'length) := l.all;
  begin
    deallocate(l);
    write(l, fill('.', first));
    write(l, s);
    write(l, fill('-', rest) & '|');
    write(l, text & fill('+', rest));
  end procedure;

  procedure noted(variable l : inout line; constant n : natural) is
  begin
    write(l, fill_noted('*', n));
  end procedure;
begin
  process
    variable l : line;
  begin
    for i in 0 to 7 loop
      l := new string'("w" & integer'image(i));
      indent(l, i mod 4, (i * 3) mod 5, "t");
      noted(l, i mod 6);
      report l.all;
      deallocate(l);
    end loop;
    if which = 2 then
      indent(l, 1, 2, "null");  -- a null LINE read by the constant
    end if;
    report "done";
    wait;
  end process;
end architecture;
