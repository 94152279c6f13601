-- LINE parameters of procedures: writes, DEALLOCATE, elements, 'length, null
-- tests and locals copied from a LINE; `which` picks an error inside a procedure.
use std.textio.all;
entity line_params is
  generic (which : natural := 0);
end entity;
architecture a of line_params is
  procedure add_mark(variable l : inout line; constant s : string) is
  begin
    if l = null then
      write(l, string'("<"));
    end if;
    write(l, s);
    write(l, '>');
  end procedure;
  procedure count_x(variable l : in line; variable n : out natural) is
  begin
    n := 0;
    if l /= null then
      for i in 1 to l'length loop
        if l(i) = 'x' then n := n + 1; end if;
      end loop;
    end if;
  end procedure;
  procedure tail_char(variable l : in line; back : natural; variable c : out character) is
  begin
    c := l.all(l'length - back);
  end procedure;
  procedure reset_line(variable l : inout line; k : integer) is
  begin
    deallocate(l);
    deallocate(l);
    write(l, k, right, 6);
    write(l, k, left, 4);
    write(l, '|');
  end procedure;
  procedure prefix_lines(variable text_lines : inout line; constant prefix : string) is
    constant text : string(1 to text_lines'length) := text_lines.all;
    constant width : natural := text_lines'length;
    variable last : natural := 0;
    variable i : natural := 0;
  begin
    deallocate(text_lines);
    loop
      write(text_lines, prefix);
      loop
        i := i + 1;
        if i < width then
          if character(text(i)) = LF then
            write(text_lines, text(last + 1 to i));
            last := i;
            exit;
          end if;
        else
          write(text_lines, text(last + 1 to width));
          if text(i) = LF then
            write(text_lines, prefix);
          end if;
          exit;
        end if;
      end loop;
      if i = width then
        exit;
      end if;
    end loop;
  end procedure;
  procedure frame_text(variable l : inout line) is
    constant text : string(1 to l'length) := l.all;
  begin
    deallocate(l);
    write(l, '[' & text(1 to 2) & "--" & text & ']');
  end procedure;
  procedure cut(variable l : inout line; n : natural) is
    constant text : string(1 to l'length) := l.all;
  begin
    deallocate(l);
    write(l, text(1 to n));
  end procedure;
begin
  process
    variable l, other : line;
    variable n, total : natural := 0;
    variable c : character;
  begin
    for k in 1 to 600 loop
      add_mark(l, "ax");
      count_x(other, n);
      total := total + n;
      count_x(l, n);
      total := total + n;
      if k mod 7 = 0 then
        reset_line(l, k);
      end if;
      if k mod 50 = 0 then
        write(l, LF);
        write(l, string'("end"));
        prefix_lines(l, "> ");
        tail_char(l, 1, c);
        cut(l, l'length - 2);
        frame_text(l);
        writeline(output, l);
        wait for 1 ns;
      end if;
    end loop;
    write(l, total);
    writeline(output, l);
    if which = 1 then
      write(l, string'("abc"));
      for k in 1 to 300 loop count_x(l, n); end loop;
      tail_char(l, 3, c);
    elsif which = 2 then
      write(l, string'("abcd"));
      for k in 1 to 300 loop cut(l, 4); end loop;
      cut(l, 5);
    elsif which = 3 then
      deallocate(l);
      for k in 1 to 300 loop add_mark(l, "y"); end loop;
      deallocate(l);
      prefix_lines(l, "# ");
    end if;
    report "done " & character'image(c);
    wait;
  end process;
end architecture;
