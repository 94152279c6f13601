-- LINE variables of procedures: written, read, deallocated, copied into a LINE parameter.
-- which = 1: contents of a null LINE; 2: an element past the end (after writes to the parameter).
use std.textio.all;
entity line_locals is
  generic (which : natural := 0);
end;
architecture a of line_locals is
  procedure fmt(l : inout line; v : integer; w : natural) is
    variable tmp : line;
    variable none : line := null;
  begin
    write(tmp, v);
    write(tmp, string'("|"));
    if none = null and tmp /= null then
      write(l, tmp.all);
    end if;
    write(l, tmp'length);
    write(l, tmp(1));
    if w = 1 and v = 8 then
      write(l, none.all);
    end if;
    if w = 2 and v = 11 then
      write(l, tmp(v));
    end if;
    deallocate(tmp);
    if tmp = null then write(l, string'(";")); end if;
  end procedure;
  procedure twice(l : inout line; s : string) is
    variable a, b : line;
  begin
    write(a, s);
    write(b, a.all & a.all);
    write(a, b.all);
    write(l, a.all);
    write(l, b'length + a'length);
  end procedure;
begin
  process
    variable l : line;
  begin
    for i in 1 to 12 loop
      fmt(l, i * 3 - 1, which);
      twice(l, integer'image(i));
      writeline(output, l);
    end loop;
    wait;
  end process;
end;
