-- A file of lines written with WRITELINE, read back with an ENDFILE loop over READLINE;
-- the last line has no line feed, one ends in CR LF; APPEND_MODE adds lines.
use std.textio.all;
entity lines is end entity;
architecture a of lines is
begin
  p: process
    file f : text;
    variable l : line;
    variable n : natural := 0;
    variable total, x : integer := 0;
    variable ok : boolean;
  begin
    file_open(f, "numbers.txt", write_mode);
    for i in 1 to 4 loop
      write(l, i * 10);
      write(l, string'(" "));
      write(l, i);
      writeline(f, l);
    end loop;
    file_close(f);
    file_open(f, "numbers.txt", append_mode);
    write(f, string'("50 5" & CR & LF & "60 6"));
    file_close(f);

    file_open(f, "numbers.txt", read_mode);
    while not endfile(f) loop
      readline(f, l);
      n := n + 1;
      report "line " & integer'image(n) & ": """ & l.all & """ (" & integer'image(l'length) & " characters)";
      loop
        read(l, x, ok);
        exit when not ok;
        total := total + x;
      end loop;
    end loop;
    file_close(f);
    report integer'image(n) & " lines, total " & integer'image(total);
    wait;
  end process;
end architecture;
